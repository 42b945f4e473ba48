// The ceiling on the bytes one decoder may produce from file data.
#pragma once

#include <cstddef>
#include <string_view>

namespace vx {

// 1 GiB: far above any real stream, low enough that a decompression bomb cannot exhaust memory,
// and within the 32-bit sizes the rest of the library counts in.
inline constexpr size_t kMaxDecodedStreamSize = size_t(1) << 30;

// Reports that Decoder stopped at Limit bytes and dropped the rest of its output.
void ReportDecodeLimit(std::string_view Decoder, size_t Limit);

}  // namespace vx
