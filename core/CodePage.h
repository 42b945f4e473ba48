// The system ANSI code page of the library: a fixed Windows-1252 table.
#pragma once

#include <string>
#include <string_view>

namespace vx {

char16_t AnsiCharToUtf16(unsigned char c);
std::u16string AnsiToUtf16(std::string_view s);
// Converts to Windows-1252. Returns false (and leaves `out` partial) when a character has no
// byte in the code page; nothing is replaced by '?'.
bool Utf16ToAnsi(std::u16string_view s, std::string& out);

}  // namespace vx
