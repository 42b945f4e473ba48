#include "core/CodePage.h"

namespace vx {
namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five undefined bytes, which map to their C1 control.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

char16_t AnsiCharToUtf16(unsigned char c) {
  if (c >= 0x80 && c <= 0x9F) {
    char16_t u = kHigh[c - 0x80];
    return u ? u : char16_t(c);
  }
  return char16_t(c);
}

std::u16string AnsiToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (unsigned char c : s) out += AnsiCharToUtf16(c);
  return out;
}

bool Utf16ToAnsi(std::u16string_view s, std::string& out) {
  out.clear();
  out.reserve(s.size());
  for (char16_t u : s) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out += static_cast<char>(u);
      continue;
    }
    bool found = false;
    for (int i = 0; i < 32; ++i) {
      char16_t mapped = kHigh[i] ? kHigh[i] : char16_t(0x80 + i);
      if (mapped == u) {
        out += static_cast<char>(0x80 + i);
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace vx
