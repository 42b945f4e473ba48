// The resources built into the library: the glyph-name table and the Dingbats font.
#include <gtest/gtest.h>

#include <algorithm>

#include "fonts/FontTables.h"
#include "fonts/uFontType2.h"
#include "resources/Resources.h"

using namespace vx;

namespace {

// The table opens with a three-byte little-endian offset for each character from 'A' to 'z'. The
// one for 'a' is at byte 96, 32 characters times 3.
uint32_t Bucket(std::string_view T, char Initial) {
  const auto* p = reinterpret_cast<const unsigned char*>(T.data()) + size_t(Initial - 'A') * 3;
  return p[0] | p[1] << 8 | p[2] << 16;
}

}  // namespace

TEST(GlyphNameTable, LayoutSizeAndBucketOffsets) {
  const std::string_view t = GlyphNameTableResource();
  ASSERT_EQ(t.size(), 62992u);
  EXPECT_EQ(Bucket(t, 'A'), 175u);
  EXPECT_EQ(Bucket(t, 'B'), 846u);
  EXPECT_EQ(Bucket(t, 'Z'), 9139u);
  EXPECT_EQ(Bucket(t, 'a'), 9444u);
  EXPECT_EQ(Bucket(t, 'z'), 62047u);
  // The six characters between 'Z' and 'a' start no name; their slots repeat the offset of 'a'.
  for (char c = 0x5B; c <= 0x60; ++c) EXPECT_EQ(Bucket(t, c), 9444u) << c;
  // Each bucket points just past a length byte, at a name with its initial.
  for (char c = 'A'; c <= 'z'; ++c) {
    if (c >= 0x5B && c <= 0x60) continue;
    EXPECT_EQ(t[Bucket(t, c)], c);
  }
  // 4,281 entries, sorted.
  size_t pos = 174, entries = 0;
  std::string_view previous;
  while (pos < t.size()) {
    const size_t len = static_cast<unsigned char>(t[pos]);
    const std::string_view name = t.substr(pos + 1, len);
    // Strictly rising order also rules out duplicate names.
    EXPECT_LT(previous, name);
    previous = name;
    // An entry is a length byte, the name and two more bytes. A wrong length would make the walk
    // miss the exact end checked below.
    pos += 1 + len + 2;
    ++entries;
  }
  EXPECT_EQ(pos, t.size());
  EXPECT_EQ(entries, 4281u);
}

TEST(GlyphNameTable, Lookups) {
  // The misses cover initials before 'A', between the two cases and after 'z', as well as an empty
  // name and names whose bucket exists but lacks them.
  const std::pair<const char*, int32_t> cases[] = {
      {"A", 65},       {"AE", 198},  {"AEsmall", 63462}, {"Euro", 0x20AC}, {"a", 97},
      {"zukatakana", 0x30BA}, {"zero", 0x30}, {"space", 0x20}, {"Zuhiragana", -1}, {"AEx", -1},
      {"1", -1},       {"_a", -1},   {"{", -1},          {"", -1},         {"a1", -1}};
  for (const auto& [name, value] : cases) EXPECT_EQ(GlyphNameToUnicode(name), value) << name;
}

TEST(DingbatsFont, FormAndCodes) {
  TFontTrueTypeParser p;
  ASSERT_TRUE(LoadDingbats(p));
  EXPECT_EQ(p.head().unitsPerEm, 2048);
  EXPECT_EQ(p.head().indexToLocFormat, 0);
  EXPECT_EQ(p.post().version.Integer, 2);
  EXPECT_EQ(p.post().version.Fraction, 0);
  EXPECT_GT(p.GlyphCount(), 200);
  const TFontTrueTypeEncodingRecord& win = p.Getcmap(p.Findcmap(3, 0));
  const TFontTrueTypeEncodingRecord& mac = p.Getcmap(p.Findcmap(1, 0));
  EXPECT_EQ(win.format, 4);
  EXPECT_EQ(mac.format, 0);
  ASSERT_EQ(mac.Codes.size(), 256u);
  // Every code of the ZapfDingbats encoding draws the glyph of its name, through both subtables.
  int named = 0;
  for (int code = 0; code < 256; ++code) {
    const std::string_view name = ZapfDingbatsEncodingNames[code];
    // These codes have no outline to compare, and the loop demands drawing commands for each
    // glyph.
    if (name.empty() || name == "space") continue;
    ++named;
    auto it = std::find(win.Codes.begin(), win.Codes.end(), 0xF000 + code);
    ASSERT_NE(it, win.Codes.end()) << code;
    const int glyph = win.GlyfID[size_t(it - win.Codes.begin())];
    EXPECT_EQ(p.post().glyphNames[size_t(glyph)], name) << code;
    // Code 255 is checked through the Windows subtable alone.
    if (code <= 254) {
      EXPECT_EQ(mac.GlyfID[size_t(code)], glyph) << code;
    }
    EXPECT_FALSE(p.CreateGliphShape(glyph)->Commands().empty()) << name;
  }
  // Guards against a loop that passes because it skipped too much.
  EXPECT_EQ(named, 201);
  const int a1 = p.HasPostName("a1");
  ASSERT_GT(a1, 0);
  auto it = std::find(win.Codes.begin(), win.Codes.end(), 0xF021);
  ASSERT_NE(it, win.Codes.end());
  EXPECT_EQ(win.GlyfID[size_t(it - win.Codes.begin())], a1);
  EXPECT_TRUE(MatchSymbolCode(0x21, 0xF021));
}
