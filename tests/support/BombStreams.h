// Encoded data that decodes to far more than it takes, made without building the decoded bytes:
// for fixtures of decompression bombs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vxtest {

// zlib data (fixed-Huffman deflate, Adler-32 trailer) that inflates to Prefix, then Count
// copies of Byte, then Tail. About 13 bits per 258 bytes of the run.
std::string DeflateRun(std::string_view prefix, char byte, uint64_t count, std::string_view tail = {});

// LZWDecode data (9-bit codes, valid with either EarlyChange) that decodes to Count copies of
// Byte, rounded up to whole cycles of about 29 KB.
std::string LzwRun(char byte, uint64_t count);

}  // namespace vxtest
