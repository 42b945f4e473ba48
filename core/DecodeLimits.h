// The ceilings on the bytes decoders may produce from file data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vx {

// 1 GiB: the decoders' own default, within the 32-bit sizes the rest of the library counts in.
inline constexpr size_t kMaxDecodedStreamSize = size_t(1) << 30;

// The ceiling of a general stream (content, forms, fonts, functions, ToUnicode maps), and of a
// page's content as a whole: far above real pages, low enough that a decompression bomb costs
// little memory and time.
#ifdef VX_FUZZING
// Fuzz builds decode a byte a hundred times slower: bombs stop early there, so that the
// per-input time limit finds hangs rather than long decodes.
inline constexpr size_t kMaxContentStreamSize = size_t(4) << 20;
#else
inline constexpr size_t kMaxContentStreamSize = size_t(64) << 20;
#endif
// Content streams (the page's, forms, patterns, glyph procedures) newly decoded by one rendering
// pass: the decoded bytes stay cached, so a page that draws many bombs would hold them all.
inline constexpr size_t kMaxContentDecodedPerPass = 2 * kMaxContentStreamSize;
// One embedded font program, and the programs one document's fonts may decode in all (each
// program's decoded bytes are released once its font has read them).
#ifdef VX_FUZZING
inline constexpr size_t kMaxFontProgramSize = size_t(4) << 20;
#else
inline constexpr size_t kMaxFontProgramSize = size_t(32) << 20;
#endif
inline constexpr size_t kMaxFontProgramsPerDocument = 4 * kMaxFontProgramSize;
// Above 16 bytes a sample, what an image's filter may hand to the next filter or codec.
#ifdef VX_FUZZING
inline constexpr size_t kImageFilterSlack = size_t(1) << 20;
#else
inline constexpr size_t kImageFilterSlack = size_t(16) << 20;
#endif
// Cross-reference and object streams: millions of rows or objects fit well below this.
inline constexpr size_t kMaxStructureStreamSize = size_t(16) << 20;
// An XMP packet.
inline constexpr size_t kMaxMetadataSize = size_t(16) << 20;
// One document-information string.
inline constexpr size_t kMaxInfoStringSize = size_t(1) << 20;

// Reports that Decoder stopped at Limit bytes and dropped the rest of its output; counted in
// DecodeLimitHits.
void ReportDecodeLimit(std::string_view Decoder, size_t Limit);

// How many decoders on this thread have stopped at their limit so far.
uint64_t DecodeLimitHits();

}  // namespace vx
