#include "core/PDFDocEncoding.h"

#include <array>

namespace vx {
namespace {

// Bytes 0x18..0x1F: spacing accents.
constexpr std::array<char16_t, 8> kAccents = {
    0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};

// Bytes 0x80..0xA0: punctuation, ligatures and letters outside Latin-1; 0x9F is undefined.
constexpr std::array<char16_t, 33> kHigh = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044,
    0x2039, 0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018,
    0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160,
    0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD,
    0x20AC};

constexpr char16_t kUndefined = 0xFFFD;

}  // namespace

char16_t PDFDocCharToUtf16(unsigned char c) {
  if (c >= 0x18 && c <= 0x1F) return kAccents[c - 0x18];
  if (c >= 0x80 && c <= 0xA0) return kHigh[c - 0x80];
  if (c == 0x7F || c == 0xAD) return kUndefined;
  return c;  // ASCII, the C0 controls and Latin-1 above 0xA0
}

std::u16string PDFDocEncodingToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (unsigned char c : s) out.push_back(PDFDocCharToUtf16(c));
  return out;
}

}  // namespace vx
