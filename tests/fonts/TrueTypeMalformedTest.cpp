// Damaged TrueType programs load or fail cleanly: no reads outside the data, no loops, no huge
// allocations.
#include <gtest/gtest.h>

#include "fonts/SfntBuilder.h"
#include "fonts/ShapeText.h"
#include "fonts/uFontType2.h"
#include "support/MessageCapture.h"

using namespace vx;
using namespace vxtest;

namespace {

const std::string kSquare = SimpleGlyph({{{0, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}}});

// Loads Font and builds every glyph (and a few past the end).
void Exercise(const std::string& Font) {
  TFontTrueTypeParser p;
  p.LoadFromString(Font);
  for (int g = -1; g < p.GlyphCount() + 2; ++g) {
    p.GetGlyphData(g);
    p.CreateGliphShape(g);
    p.GetWidth(g);
  }
  p.HasPostName("A");
}

std::string Cmap4(int SegCountX2, int Length) {
  Be sub;
  sub.u16(4).u16(Length).u16(0).u16(SegCountX2).u16(0).u16(0).u16(0);
  sub.u16(0x41).u16(0xFFFF).u16(0).u16(0x41).u16(0xFFFF).u16(0).u16(1).u16(0).u16(0);
  return Cmap31(sub.s);
}

// A post table of format 2.0 declaring Count names, then these name indexes.
std::string Post2(int Count, std::initializer_list<int> Indexes) {
  Be post;
  post.u32(0x00020000).u32(0).u16(0).u16(0).u32(0).u32(0).u32(0).u32(0).u32(0).u16(Count);
  for (int i : Indexes) post.u16(i);
  return post.s;
}

// An hhea table declaring NumberOfHMetrics, every other word Fill.
std::string Hhea(int NumberOfHMetrics, int Fill) {
  Be hhea;
  hhea.u32(0x00010000);
  for (int i = 0; i < 15; ++i) hhea.u16(Fill);
  hhea.u16(NumberOfHMetrics);
  return hhea.s;
}

}  // namespace

TEST(TrueTypeMalformed, UnitsPerEmZeroOrAbsurdFallsBackTo2048) {
  for (int upem : {0, 1, 65535}) {
    MessageCapture messages;
    TFontTrueTypeParser p;
    ASSERT_TRUE(p.LoadFromString(BuildSfnt(GlyphFontTables({kSquare}, upem))));
    EXPECT_EQ(p.head().unitsPerEm, 2048) << upem;
    EXPECT_TRUE(messages.Contains("unitsPerEm")) << upem;
    EXPECT_EQ(ShapeText(*p.CreateGliphShape(0)), "M 0 0 L 48.83 0 L 48.83 48.83 L 0 48.83 Z");
  }
}

TEST(TrueTypeMalformed, GlyfWithoutLocaHasOnlyEmptyGlyphs) {
  auto tables = GlyphFontTables({kSquare, kSquare});
  tables.erase("loca");
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(BuildSfnt(tables)));
  EXPECT_EQ(ShapeText(*p.CreateGliphShape(0)), "");
  EXPECT_EQ(p.GetGlyphData(1).numberOfContours, 0);
}

TEST(TrueTypeMalformed, TablesRunningPastTheDataAreCut) {
  // Directory entries in tag order: glyf, head, loca, maxp. Cut glyf inside its second glyph and
  // let the last table run far past the end of the data.
  std::string font = BuildSfnt(GlyphFontTables({kSquare, kSquare}));
  auto setLength = [&](std::string& f, int entry, uint32_t v) {
    for (int k = 0; k < 4; ++k) f[12 + 16 * size_t(entry) + 12 + size_t(k)] = char(v >> (24 - 8 * k));
  };
  setLength(font, 0, 40);
  setLength(font, 3, 0x7FFFFFFF);
  MessageCapture messages;
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(font));
  EXPECT_EQ(p.GlyphCount(), 2);
  EXPECT_EQ(ShapeText(*p.CreateGliphShape(0)), "M 0 0 L 100 0 L 100 100 L 0 100 Z");
  p.CreateGliphShape(1);
  EXPECT_TRUE(messages.Contains("No enought Stream Data."));
  // A table whose offset lies past the data.
  std::string far = BuildSfnt(GlyphFontTables({kSquare}));
  const size_t glyfEntry = 12 + 8;  // the offset of the first entry, glyf
  for (int k = 0; k < 4; ++k) far[glyfEntry + size_t(k)] = char(0x7F);
  messages.Clear();
  ASSERT_TRUE(p.LoadFromString(far));
  EXPECT_TRUE(messages.Contains("Font table cannot be located: glyf"));
  EXPECT_EQ(ShapeText(*p.CreateGliphShape(0)), "");
}

TEST(TrueTypeMalformed, Format4WithOddOrHugeSegmentCounts) {
  struct Case {
    int segCountX2, length;
    size_t codes;
  } cases[] = {{4, 32, 1}, {5, 32, 1}, {0xFFFE, 32, 0}, {4, 0xFFFF, 1}, {4, 0, 1}, {0, 32, 0}};
  for (const Case& c : cases) {
    auto tables = GlyphFontTables({kSquare});
    tables["cmap"] = Cmap4(c.segCountX2, c.length);
    TFontTrueTypeParser p;
    ASSERT_TRUE(p.LoadFromString(BuildSfnt(tables)));
    EXPECT_EQ(p.Getcmap(0).Codes.size(), c.codes) << c.segCountX2 << " " << c.length;
  }
}

TEST(TrueTypeMalformed, OverlappingFormat4SegmentsExpandToABoundedCount) {
  const int segs = 2000;  // every segment covers 0..0xFFFE
  Be sub;
  sub.u16(4).u16(16 + 8 * segs).u16(0).u16(2 * segs).u16(0).u16(0).u16(0);
  for (int i = 0; i < segs; ++i) sub.u16(0xFFFE);
  sub.u16(0);
  for (int i = 0; i < segs; ++i) sub.u16(0);
  for (int i = 0; i < 2 * segs; ++i) sub.u16(0);
  auto tables = GlyphFontTables({kSquare});
  tables["cmap"] = Cmap31(sub.s);
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(BuildSfnt(tables)));
  EXPECT_LE(p.Getcmap(0).Codes.size(), 65536u);
}

TEST(TrueTypeMalformed, DeclaredCountsBeyondTheDataAllocateNothingBig) {
  // numTables, cmap numTables, post name count and point counts all far beyond the data.
  Be glyph;  // one contour whose end point is 65534, no flag data
  glyph.u16(1).u16(0).u16(0).u16(0).u16(0).u16(65534).u16(0);
  auto tables = GlyphFontTables({glyph.s, kSquare});
  Be cmap;
  cmap.u16(0).u16(0xFFFF);
  tables["cmap"] = cmap.s;
  tables["post"] = Post2(2, {32767, 32767});
  tables["hhea"] = Hhea(0xFFFF, 0xFFFF);
  std::string font = BuildSfnt(tables);
  Exercise(font);
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(font));
  EXPECT_TRUE(p.cmap().encodingRecords.empty());
  EXPECT_EQ(p.post().glyphNames, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(ShapeText(*p.CreateGliphShape(0)), "");
  EXPECT_EQ(ShapeText(*p.CreateGliphShape(1)), "M 0 0 L 100 0 L 100 100 L 0 100 Z");
  // A directory of 65535 tables in a 20-byte file.
  Be dir;
  dir.u32(0x00010000).u16(0xFFFF).u16(0).u16(0).u16(0).u32(0);
  EXPECT_FALSE(p.LoadFromString(dir.s));
}

TEST(TrueTypeMalformed, GlyphNameAndMetricCountsAreThoseTheTablesHold) {
  // maxp declares 65,535 glyphs, post 2.0 as many names and hhea as many metrics; each table
  // holds two.
  auto tables = GlyphFontTables({kSquare, kSquare});
  tables["maxp"] = MaxpTable(65535);
  tables["post"] = Post2(65535, {36, 37});
  tables["hhea"] = Hhea(65535, 0);
  Be hmtx;
  hmtx.u16(500).u16(0).u16(600).u16(0);
  tables["hmtx"] = hmtx.s;
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(BuildSfnt(tables)));
  EXPECT_EQ(p.GlyphCount(), 65535);
  EXPECT_EQ(p.GlyphOffsets().size(), 3u);
  EXPECT_EQ(p.post().glyphNames, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(p.hmtx().Widths, (std::vector<uint16_t>{500, 600}));
  EXPECT_EQ(p.GetWidth(40000), 600);
  EXPECT_EQ(ShapeText(*p.CreateGliphShape(1)), "M 0 0 L 100 0 L 100 100 L 0 100 Z");
  EXPECT_EQ(ShapeText(*p.CreateGliphShape(2)), "");
  EXPECT_EQ(ShapeText(*p.CreateGliphShape(65534)), "");
}

TEST(TrueTypeMalformed, AnOutlineStopsAtItsPointBudget) {
  // Glyph 0: one contour of 65,535 points in 512 bytes of repeated flags (no coordinate bytes);
  // glyph 1: 4,096 components of glyph 0.
  Be big;
  big.u16(1).u16(0).u16(0).u16(0).u16(0).u16(65534).u16(0);
  for (int i = 0; i < 256; ++i) big.u8(0x31 | 8).u8(255);
  Be many;
  many.u16(0xFFFF).u16(0).u16(0).u16(0).u16(0);
  for (int i = 0; i < 4096; ++i) many.u16(2 | (i < 4095 ? 32 : 0)).u16(0).u8(0).u8(0);
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(BuildSfnt(GlyphFontTables({big.s, many.s}))));
  const size_t copy = p.CreateGliphShape(0)->Commands().size();  // move, lines, close
  ASSERT_EQ(copy, 65536u);
  MessageCapture messages;
  const size_t drawn = p.CreateGliphShape(1)->Commands().size();
  EXPECT_EQ(drawn % copy, 0u);
  EXPECT_GE(drawn, copy);
  EXPECT_LT(drawn, 4096 * copy / 64);
  // Reported once: the components after the budget is spent are not decoded.
  EXPECT_EQ(messages.Utf8(), (std::vector<std::string>{"TFontTrueTypeParser: glyph 1 has too many points"}));
}

TEST(TrueTypeMalformed, EveryTruncationOfASmallFontLoadsOrFailsCleanly) {
  auto tables = GlyphFontTables({kSquare, SimpleGlyph({{{0, 0, false}, {50, 50, true}, {100, 0, false}}})});
  tables["cmap"] = Cmap4(4, 32);
  const std::string font = BuildSfnt(tables);
  MessageCapture quiet;
  for (size_t n = 0; n <= font.size(); ++n) Exercise(font.substr(0, n));
  // Every byte flipped in turn.
  for (size_t i = 0; i < font.size(); ++i) {
    std::string f = font;
    f[i] = char(~f[i]);
    Exercise(f);
  }
}

TEST(TrueTypeMalformed, CompositesOfCompositesAndSharedSubtablesStayBounded) {
  // Glyph 2 draws glyph 1 a hundred times, which draws glyph 0 a hundred times.
  auto fan = [](int Child) {
    Be b;
    b.u16(0xFFFF).u16(0).u16(0).u16(0).u16(0);
    for (int i = 0; i < 100; ++i) b.u16(2 | (i < 99 ? 32 : 0)).u16(Child).u8(0).u8(0);
    return b.s;
  };
  auto tables = GlyphFontTables({kSquare, fan(0), fan(1)});
  // Many cmap records that share one subtable of 65,535 codes.
  Be sub;
  sub.u16(4).u16(32).u16(0).u16(4).u16(0).u16(0).u16(0);
  sub.u16(0xFFFE).u16(0xFFFF).u16(0).u16(0).u16(0xFFFF).u16(0).u16(1).u16(0).u16(0);
  Be cmap;
  const int records = 1000;
  cmap.u16(0).u16(records);
  for (int i = 0; i < records; ++i) cmap.u16(3).u16(1).u32(4 + 8 * records);
  tables["cmap"] = cmap.raw(sub.s).s;
  MessageCapture messages;
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(BuildSfnt(tables)));
  EXPECT_EQ(p.CreateGliphShape(1)->Commands().size(), 100u * 5);
  EXPECT_LE(p.CreateGliphShape(2)->Commands().size(), 4096u * 5);
  EXPECT_TRUE(messages.Contains("too many components"));
  size_t codes = 0;
  for (const auto& r : p.cmap().encodingRecords) codes += r.Codes.size();
  EXPECT_EQ(p.Getcmap(0).Codes.size(), 65535u);
  EXPECT_LE(codes, 8u * 65536);
}
