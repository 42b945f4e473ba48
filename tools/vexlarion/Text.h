// Text helpers of the tool: UTF-8 and UTF-16 conversions and number formatting.
#pragma once

#include <string>
#include <string_view>

namespace tool {

// UTF-8 to UTF-16; false for bytes that are not well-formed UTF-8.
bool Utf8ToUtf16(std::string_view in, std::u16string& out);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD. A NULL pointer gives "".
std::string Utf16ToUtf8(std::u16string_view in);
std::string Utf16ToUtf8(const char16_t* in);
// The text on one line: control characters become spaces.
std::string OneLine(std::string text);
// The shortest fixed-point form that reads back as the same single-precision value, with '.'
// whatever the locale ("612", "595.28").
std::string FormatPoints(double value);
// Zeroes a string's whole buffer (for passwords) and empties it.
void Wipe(std::u16string& s);

}  // namespace tool
