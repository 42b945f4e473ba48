// Extraction text from glyph names, and ligature characters spelled out.
#include <string>

#include "fonts/FontEncodings.h"
#include "fonts/uFontType2.h"

namespace vx {

namespace {

// Uppercase hex digits only, as glyph names write them; -1 otherwise.
int32_t HexValue(std::string_view Digits) {
  int32_t v = 0;
  for (char c : Digits) {
    if (c >= '0' && c <= '9') v = v * 16 + (c - '0');
    else if (c >= 'A' && c <= 'F') v = v * 16 + (c - 'A' + 10);
    else return -1;
  }
  return v;
}

bool IsSurrogate(int32_t V) { return V >= 0xD800 && V <= 0xDFFF; }

void AppendCodePoint(std::u16string& Out, int32_t V) {
  if (V < 0x10000) {
    Out.push_back(char16_t(V));
  } else {
    V -= 0x10000;
    Out.push_back(char16_t(0xD800 + (V >> 10)));
    Out.push_back(char16_t(0xDC00 + (V & 0x3FF)));
  }
}

// One component of a glyph name: a listed name, uniXXXX[XXXX...] or uXXXX[XX].
bool AppendComponent(std::u16string& Out, std::string_view Part) {
  if (const int32_t v = GlyphNameToUnicode(Part); v > 0) {
    AppendCodePoint(Out, v);
    return true;
  }
  if (Part.size() >= 7 && Part.substr(0, 3) == "uni" && (Part.size() - 3) % 4 == 0) {
    std::u16string units;
    for (size_t i = 3; i < Part.size(); i += 4) {
      const int32_t v = HexValue(Part.substr(i, 4));
      if (v < 0 || IsSurrogate(v)) return false;
      units.push_back(char16_t(v));
    }
    Out += units;
    return true;
  }
  if (Part.size() >= 5 && Part.size() <= 7 && Part[0] == 'u') {
    const int32_t v = HexValue(Part.substr(1));
    if (v < 0 || v > 0x10FFFF || IsSurrogate(v)) return false;
    AppendCodePoint(Out, v);
    return true;
  }
  return false;
}

}  // namespace

std::u16string GlyphNameText(std::string_view Name) {
  // The part before the first period; ligature components are joined by underscores.
  Name = Name.substr(0, Name.find('.'));
  std::u16string out;
  while (!Name.empty()) {
    const size_t end = Name.find('_');
    if (!AppendComponent(out, Name.substr(0, end))) return {};
    if (end == std::string_view::npos) break;
    Name.remove_prefix(end + 1);
  }
  ExpandLigatures(out);
  return out;
}

void ExpandLigatures(std::u16string& Text) {
  static constexpr const char16_t* kLetters[] = {u"ff", u"fi", u"fl", u"ffi", u"ffl", u"\u017Ft", u"st"};
  size_t i = 0;
  while (i < Text.size() && !(Text[i] >= 0xFB00 && Text[i] <= 0xFB06)) ++i;
  if (i == Text.size()) return;
  std::u16string out(Text, 0, i);
  for (; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    if (c >= 0xFB00 && c <= 0xFB06) out += kLetters[c - 0xFB00];
    else out.push_back(c);
  }
  Text = std::move(out);
}

}  // namespace vx
