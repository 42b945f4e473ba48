// PDFDocEncoding: the single-byte encoding of PDF text strings written without a byte-order mark.
#pragma once

#include <string>
#include <string_view>

namespace vx {

// The character of one PDFDocEncoding byte. The three codes the encoding leaves undefined
// (0x7F, 0x9F, 0xAD) give U+FFFD; the control codes below 0x18 map to themselves.
char16_t PDFDocCharToUtf16(unsigned char c);
std::u16string PDFDocEncodingToUtf16(std::string_view s);

}  // namespace vx
