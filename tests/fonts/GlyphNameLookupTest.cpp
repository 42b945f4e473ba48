// Glyphs found by name in a program's glyph list: the first glyph of a name, and glyphs added
// after a lookup.
#include <gtest/gtest.h>

#include "fonts/uFontType1.h"

namespace {

using namespace vx;

// A glyph list without a program.
class TGlyphList final : public TFontType1Parser {
 public:
  bool DecodeGlyph(std::string_view, TFontCmdStack&) override { return false; }
  bool LoadFromPDFStream(TPDFStream&) override { return false; }
};

TEST(GlyphNameLookup, FirstGlyphOfANameAndGlyphsAddedLater) {
  TGlyphList p;
  EXPECT_EQ(p.FindFontCharIndex("a"), -1);
  for (const char* name : {"b", "a", ".notdef", "a", "ab", "A"}) p.AddFontChar(name, name);
  struct Row {
    const char* name;
    int glyph;
  } rows[] = {{"a", 1}, {"b", 0}, {".notdef", 2}, {"ab", 4}, {"A", 5}, {"", -1}, {"aa", -1}, {"c", -1}};
  for (const Row& r : rows) EXPECT_EQ(p.FindFontCharIndex(r.name), r.glyph) << r.name;
  p.AddFontChar("c", "c");
  p.AddFontChar("b", "second b");
  EXPECT_EQ(p.FindFontCharIndex("c"), 6);
  EXPECT_EQ(p.FindFontCharIndex("b"), 0);
  EXPECT_EQ(p.FindFontChar("a"), "a");
}

}  // namespace
