// Scanners of the cross-reference readers that work on a view of the source bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/XRefEntry.h"

namespace vx::xref {

// Start of the first What in Text at or after From; npos when there is none.
size_t FindFirst(std::string_view text, std::string_view what, size_t from = 0);
// Start of the last What in Text that starts at or before Last; npos when there is none.
size_t FindLast(std::string_view text, std::string_view what, size_t last = std::string_view::npos);

// A classic table subsection header ("first count" and its line end) at the start of Window,
// the 20 bytes at the reader's position. Used is the number of bytes it took.
bool ParseSubsectionHeader(std::string_view window, size_t& used, int64_t& first, int64_t& count);

// Up to Count entries of 18 bytes plus white space each, numbered from First; stops at the
// first malformed entry. Returns the number of bytes used.
size_t ParseSubsectionEntries(std::string_view entries, int64_t first, int64_t count,
                              TXRefEntryList& list);

// Rows of a cross-reference stream: widths W, subsections (first, count), as many rows as Rows
// holds. Fields of up to 8 bytes are read; a wider field, an offset at or past SourceSize or a
// number beyond the 32-bit range makes the row invalid (it still takes its bytes).
using TXRefSubsections = std::vector<std::pair<int64_t, int64_t>>;
void ParseStreamRows(std::string_view rows, const int32_t (&w)[3], const TXRefSubsections& index,
                     int64_t sourceSize, TXRefEntryList& list);

// The repair scan over Text (the source from file offset Base on): records an entry in use for
// every object header and returns the index in Text just after the "trailer" keyword of the
// trailer to use, or npos when there is none.
size_t ScanForObjects(std::string_view text, int64_t base, TXRefEntryList& list);

}  // namespace vx::xref
