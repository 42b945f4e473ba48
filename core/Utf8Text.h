// UTF-8 to UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace vx {

// Decodes UTF-8. A byte that does not start or continue a well-formed sequence (overlong
// forms, surrogates and values above U+10FFFF included) gives one U+FFFD, and decoding goes on
// with the next byte.
std::u16string Utf8ToUtf16(std::string_view s);

}  // namespace vx
