// The TrueType font program: tables, cmap subtables, post names, composite glyphs and outlines.
#include <gtest/gtest.h>

#include "fonts/SfntBuilder.h"
#include "fonts/ShapeText.h"
#include "fonts/uFontType2.h"
#include "support/MessageCapture.h"

using namespace vx;
using namespace vxtest;

namespace {

// Glyph outline as "M x y L x y Q cx cy x y Z" text, in thousandths of an em.
std::string Outline(const TFontTrueTypeParser& P, int Glyph) { return ShapeText(*P.CreateGliphShape(Glyph)); }

// A composite glyph record: components of (flags, glyph, arguments, extra words).
std::string Composite(const std::vector<std::pair<int, std::string>>& Components) {
  Be b;
  // A contour count of 0xFFFF, which is -1 as a signed word, marks a composite. The four zero
  // words are its bounding box.
  b.u16(0xFFFF).u16(0).u16(0).u16(0).u16(0);
  for (size_t i = 0; i < Components.size(); ++i) {
    // Bit 32 says that another component follows, so it is set on all but the last. Callers leave
    // it out of their flags.
    const int flags = Components[i].first | (i + 1 < Components.size() ? 32 : 0);
    b.u16(flags).raw(Components[i].second);
  }
  return b.s;
}

// Comes to 34 bytes. The size has to stay even, because short loca offsets count words.
const std::string kSquare = SimpleGlyph({{{0, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}}});

}  // namespace

TEST(TrueTypeParser, WithoutHeadUnitsPerEmIs2048AndWithoutMaxpNothingLoads) {
  auto tables = GlyphFontTables({kSquare});
  tables.erase("head");
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(BuildSfnt(tables)));
  // The parser falls back to 2048 when no head table gives the units per em.
  EXPECT_EQ(p.head().unitsPerEm, 2048);
  tables.erase("maxp");
  // The same parser held a glyph from the load above; the failed load must leave a count of 0, not
  // the old one.
  EXPECT_FALSE(p.LoadFromString(BuildSfnt(tables)));
  EXPECT_EQ(p.GlyphCount(), 0);
}

TEST(TrueTypeParser, AcceptsTheTrueTypeVersionTagsOnly) {
  const auto tables = GlyphFontTables({kSquare});
  for (uint32_t tag : {0x00010000u, 0x74727565u /* true */, 0x74797031u /* typ1 */}) {
    TFontTrueTypeParser p;
    EXPECT_TRUE(p.LoadFromString(BuildSfnt(tables, tag))) << std::hex << tag;
  }
  // An OTTO font holds CFF outlines, which this parser does not take, and the last tag is an
  // arbitrary one.
  for (uint32_t tag : {0x4F54544Fu /* OTTO */, 0x12345678u}) {
    TFontTrueTypeParser p;
    EXPECT_FALSE(p.LoadFromString(BuildSfnt(tables, tag))) << std::hex << tag;
  }
  TFontTrueTypeParser p;
  EXPECT_FALSE(p.LoadFromString(""));
}

TEST(TrueTypeParser, LoadsFromAStreamAtItsPosition) {
  const std::string font = BuildSfnt(GlyphFontTables({kSquare}));
  TMemoryStream s;
  s.WriteBuffer("junk", 4);
  s.WriteBuffer(font.data(), int64_t(font.size()));
  // The font's table offsets count from its own start, so a load from position 4 has to treat that
  // position as offset zero.
  s.SetPosition(4);
  TFontTrueTypeParser p;
  EXPECT_TRUE(p.LoadFromStream(s));
  EXPECT_EQ(p.GlyphCount(), 1);
  s.SetPosition(0);
  // From position 0 the version tag reads as "junk", and the load is refused.
  EXPECT_FALSE(p.LoadFromStream(s));
}

TEST(TrueTypeParser, ShortLocaOffsetsGiveDataAndEmptyGlyphs) {
  // Offsets 0, 17, 17 (in words): glyph 0 holds 34 bytes, glyph 1 none.
  auto tables = GlyphFontTables({kSquare, ""});
  ASSERT_EQ(kSquare.size(), 34u);
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(BuildSfnt(tables)));
  // The accessor gives byte offsets, the stored words doubled, with one entry more than there are
  // glyphs so that the last glyph has an end.
  EXPECT_EQ(p.GlyphOffsets(), (std::vector<uint32_t>{0, 34, 34}));
  EXPECT_EQ(p.GetGlyphData(0).numberOfContours, 1);
  const TFontTrueTypeglyfTable empty = p.GetGlyphData(1);
  EXPECT_EQ(empty.numberOfContours, 0);
  EXPECT_TRUE(empty.Composites.empty());
  EXPECT_EQ(Outline(p, 1), "");
  // Glyph 7 lies past the two glyphs of the font and draws nothing.
  EXPECT_EQ(Outline(p, 7), "");
}

TEST(TrueTypeParser, GlyphsStoredOutOfOrderKeepTheirData) {
  // The triangle of glyph 1 comes first in glyf, the square of glyph 0 after it; glyph 2 is empty.
  const std::string tri = SimpleGlyph({{{0, 0, true}, {100, 0, true}, {100, 100, true}}});
  // An odd size could not be written as a short loca offset.
  ASSERT_EQ(tri.size() % 2, 0u);
  // The same glyphs in the usual order provide the expected outline of glyph 0.
  TFontTrueTypeParser inOrder;
  ASSERT_TRUE(inOrder.LoadFromString(BuildSfnt(GlyphFontTables({kSquare, tri}))));
  auto tables = GlyphFontTables({kSquare, tri, ""});
  tables["glyf"] = tri + kSquare;
  const int t = int(tri.size()), end = t + int(kSquare.size());
  // Glyph 0 starts at t while the next entry is 0, so its length cannot come from subtracting
  // neighbours. Glyph 1 starts at 0 and its range runs over both records, its own first. Glyph 2
  // starts and ends at the end of the data, which makes it empty.
  tables["loca"] = ShortLoca({t, 0, end, end});
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(BuildSfnt(tables)));
  EXPECT_EQ(Outline(p, 0), Outline(inOrder, 0));
  EXPECT_EQ(Outline(p, 1), "M 0 0 L 100 0 L 100 100 Z");
  EXPECT_EQ(Outline(p, 2), "");
}

TEST(TrueTypeParser, DamagedLocaFormatAndGlyphCount) {
  // A head format of 256 reads the long form; maxp claims 40 glyphs where loca holds 2.
  auto tables = GlyphFontTables({kSquare});
  // The format field is nonzero, not the usual 1, and has to select 32-bit offsets all the same.
  tables["head"] = HeadTable(1000, 256);
  tables["maxp"] = MaxpTable(40);
  Be loca;
  // Two entries bound a single glyph; 40 glyphs would need 41.
  loca.u32(0).u32(uint32_t(kSquare.size()));
  tables["loca"] = loca.s;
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(BuildSfnt(tables)));
  EXPECT_EQ(p.GetGlyphData(0).numberOfContours, 1);
  // Glyph 1 has a start entry but no end entry, and glyph 39 has neither. Both must be empty
  // instead of reading past the table.
  EXPECT_EQ(Outline(p, 1), "");
  EXPECT_EQ(Outline(p, 39), "");
}

TEST(TrueTypeParser, OutlinesOfSimpleGlyphs) {
  struct Case {
    const char* name;
    // Points are x, y and whether they lie on the curve.
    std::vector<std::vector<Pt>> contours;
    // Expected text. Between two off-curve points an on-curve point is implied halfway: (0,100)
    // and (100,100) meet at (50,100). With no on-curve point at all, the start is the midpoint of
    // the last and first points, (0,100) and (0,0), which gives (0,50).
    const char* outline;
  } cases[] = {
      {"lines", {{{0, 0, true}, {100, 0, true}, {100, 100, true}}}, "M 0 0 L 100 0 L 100 100 Z"},
      {"two off-curve points meet at their midpoint",
       {{{0, 0, true}, {0, 100, false}, {100, 100, false}, {100, 0, true}}},
       "M 0 0 Q 0 100 50 100 Q 100 100 100 0 Z"},
      {"a contour ending off the curve closes with a curve",
       {{{0, 0, true}, {100, 0, true}, {100, 100, false}}}, "M 0 0 L 100 0 Q 100 100 0 0 Z"},
      {"a contour starting off the curve starts at its last on-curve point",
       {{{0, 100, false}, {100, 100, true}, {100, 0, true}, {0, 0, true}}},
       "M 0 0 Q 0 100 100 100 L 100 0 Z"},
      {"all points off the curve start at a midpoint",
       {{{0, 0, false}, {100, 0, false}, {100, 100, false}, {0, 100, false}}},
       "M 0 50 Q 0 0 50 0 Q 100 0 100 50 Q 100 100 50 100 Q 0 100 0 50 Z"},
      {"two contours", {{{0, 0, true}, {10, 0, true}, {10, 10, true}}, {{50, 50, true}, {60, 50, true}, {60, 60, true}}},
       "M 0 0 L 10 0 L 10 10 Z M 50 50 L 60 50 L 60 60 Z"},
  };
  for (const Case& c : cases) {
    TFontTrueTypeParser p;
    ASSERT_TRUE(p.LoadFromString(BuildSfnt(GlyphFontTables({SimpleGlyph(c.contours)}))));
    EXPECT_EQ(Outline(p, 0), c.outline) << c.name;
  }
}

TEST(TrueTypeParser, OutlinesAreScaledToAThousandUnitsPerEm) {
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(BuildSfnt(GlyphFontTables({kSquare}, 2000))));
  // At 2000 units per em a coordinate of 100 becomes 100 * 1000 / 2000 = 50.
  EXPECT_EQ(Outline(p, 0), "M 0 0 L 50 0 L 50 50 L 0 50 Z");
}

TEST(TrueTypeParser, FlagRepeatsAndShortCoordinates) {
  // Three on-curve points: flags 0x37 (on, x and y short and positive) repeated twice;
  // coordinates 10 then +20, +30.
  Be g;
  // One contour, an empty bounding box, last point index 2 (so three points) and no instructions.
  g.u16(1).u16(0).u16(0).u16(0).u16(0).u16(2).u16(0);
  // Bit 8 means that the next byte says how many more times the flag applies: one use and two
  // repeats cover the three points.
  g.u8(0x37 | 8).u8(2);
  // One byte per x, each a step from the point before: 10, 10 + 20 = 30, 30 + 30 = 60.
  g.u8(10).u8(20).u8(30);
  // The y steps follow after all the x steps: 5, 10, 15.
  g.u8(5).u8(5).u8(5);
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(BuildSfnt(GlyphFontTables({g.s}))));
  const TFontTrueTypeglyfTable d = p.GetGlyphData(0);
  EXPECT_EQ(d.xCoordinates, (std::vector<int32_t>{10, 30, 60}));
  EXPECT_EQ(d.yCoordinates, (std::vector<int32_t>{5, 10, 15}));
}

TEST(TrueTypeParser, CompositeComponentsAreOffsetAndScaled) {
  Be byteArgs;  // flag 2: signed byte offsets 0xFF, 0x10
  // The glyph index comes first, then the two arguments. As a signed byte 0xFF is -1.
  byteArgs.u16(0).u8(0xFF).u8(0x10);
  Be scaled;    // flag 1 + 2 + 8: word offsets (200, 0) and scale 0.5
  // The scale is a signed 2.14 fixed-point number: 0x2000 / 0x4000 = 0.5.
  scaled.u16(0).u16(200).u16(0).u16(0x2000);
  TFontTrueTypeParser p;
  // Flag 1 makes the arguments words, 2 makes them x and y offsets, and 8 adds one scale for both
  // axes.
  ASSERT_TRUE(p.LoadFromString(BuildSfnt(GlyphFontTables({kSquare, Composite({{2, byteArgs.s}, {1 | 2 | 8, scaled.s}})}))));
  const TFontTrueTypeglyfTable g = p.GetGlyphData(1);
  ASSERT_EQ(g.Composites.size(), 2u);
  EXPECT_EQ(g.Composites[0].argument1, -1);
  EXPECT_EQ(g.Composites[0].argument2, 16);
  EXPECT_DOUBLE_EQ(g.Composites[1].xscale, 0.5);
  // The scale shrinks the square to 50 but leaves the offset alone, so the second part runs from
  // 200 to 250, not from 100 to 150.
  EXPECT_EQ(Outline(p, 1),
            "M -1 16 L 99 16 L 99 116 L -1 116 Z "
            "M 200 0 L 250 0 L 250 50 L 200 50 Z");
}

TEST(TrueTypeParser, NestedCompositesDrawAndSelfReferenceIsBounded) {
  Be ref0, ref1, ref2, self;
  ref0.u16(0).u8(0).u8(0);
  ref1.u16(1).u8(10).u8(0);
  ref2.u16(2).u8(0).u8(10);
  // Index 4 is the glyph that holds this component, so following it would never end.
  self.u16(4).u8(0).u8(0);
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(BuildSfnt(
      GlyphFontTables({kSquare, Composite({{2, ref0.s}}), Composite({{2, ref1.s}}), Composite({{2, ref2.s}}),
                       Composite({{2, ref0.s}, {2, self.s}})}))));
  // Glyph 3 -> 2 (+0,+10) -> 1 (+10,0) -> 0.
  EXPECT_EQ(Outline(p, 3), "M 10 10 L 110 10 L 110 110 L 10 110 Z");
  // Capturing starts after glyph 3 is drawn, so the message found below comes from glyph 4.
  MessageCapture messages;
  // The square from the first component stays; just the component that refers back to the glyph is
  // dropped.
  EXPECT_EQ(Outline(p, 4), "M 0 0 L 100 0 L 100 100 L 0 100 Z");
  EXPECT_TRUE(messages.Contains("composite glyph 4"));
}

TEST(TrueTypeParser, CompositeChainsEndAtTheDepthLimit) {
  // Glyph k draws glyph k - 1 moved by (1, 0): glyph 8 nests eight composites, glyph 9 nine.
  std::vector<std::string> glyphs{kSquare};
  for (int k = 1; k <= 9; ++k) {
    Be ref;
    // Offsets add up along the chain, so the x of the outline shows how many levels were followed.
    ref.u16(k - 1).u8(1).u8(0);
    glyphs.push_back(Composite({{2, ref.s}}));
  }
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(BuildSfnt(GlyphFontTables(glyphs))));
  // Eight levels of (1,0) move the square from 0 to 8.
  EXPECT_EQ(Outline(p, 8), "M 8 0 L 108 0 L 108 100 L 8 100 Z");
  MessageCapture messages;
  // The square sits at the bottom of the chain, past the limit, and the composites above it have
  // no points of their own.
  EXPECT_EQ(Outline(p, 9), "");
  EXPECT_TRUE(messages.Contains("composite glyph 9 nests too deep"));
}

TEST(TrueTypeParser, Format4SegmentsWithDeltaAndRangeOffsets) {
  Be sub;
  // Segments: 0x20..0x7E with idDelta -29; 0x100..0x101 through the glyph array; the 0xFFFF end.
  const int segs = 3;
  // Format 4, its length, the language and twice the segment count. The length is 14 bytes of
  // header, a 2-byte pad, 8 bytes per segment and 4 bytes of glyph array: 44. The three search
  // fields are left at 0, so the parser must not depend on them.
  sub.u16(4).u16(16 + 8 * segs + 4).u16(0).u16(2 * segs).u16(0).u16(0).u16(0);
  // End codes come first, followed by the pad word.
  sub.u16(0x7E).u16(0x101).u16(0xFFFF).u16(0);
  sub.u16(0x20).u16(0x100).u16(0xFFFF);
  // The delta is added modulo 65536, hence the masked negative value. Code 0x20 gives 32 - 29 =
  // glyph 3.
  sub.u16(-29 & 0xFFFF).u16(0).u16(1);
  // The offset counts bytes from its own word: 2 for that word and 2 for the word of the last
  // segment lead to the start of the glyph array.
  sub.u16(0).u16(4).u16(0);  // segment 1: idRangeOffset 4 -> glyph array entry 0
  sub.u16(7).u16(0);         // glyph array: 0x100 -> 7, 0x101 -> 0 (missing)
  auto tables = GlyphFontTables({kSquare});
  tables["cmap"] = Cmap31(sub.s);
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(BuildSfnt(tables)));
  const int i = p.Findcmap(3, 1);
  ASSERT_EQ(i, 0);
  // The platform and the encoding must both match; -1 means there is no such subtable.
  EXPECT_EQ(p.Findcmap(3, 0), -1);
  const TFontTrueTypeEncodingRecord& r = p.Getcmap(i);
  EXPECT_EQ(r.format, 4);
  // 0x20 to 0x7E are 0x5F codes and the second segment adds two. The closing 0xFFFF segment adds
  // none.
  ASSERT_EQ(r.Codes.size(), 0x5Fu + 2);
  EXPECT_EQ(r.Codes[0x21], 0x41);
  // Entry 0x21 is code 0x20 + 0x21 = 0x41, and 65 - 29 = 36.
  EXPECT_EQ(r.GlyfID[0x21], 36);
  EXPECT_EQ(r.Codes[0x5F], 0x100);
  EXPECT_EQ(r.GlyfID[0x5F], 7);
  // A code that maps to the missing glyph keeps its entry, with glyph 0.
  EXPECT_EQ(r.GlyfID[0x60], 0);
  // An index past the subtables yields an empty record.
  EXPECT_TRUE(p.Getcmap(5).Codes.empty());
}

TEST(TrueTypeParser, PostFormat2Names) {
  Be post;
  // The 32-byte post header, with version 2.0 and the other fields zero.
  post.u32(0x00020000).u32(0).u16(0).u16(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  // Three glyphs with name indices 0, 36 and 258. Indices below 258 are the standard Macintosh
  // names; 258 is the first string stored in the table itself, with its length in front.
  post.u16(3).u16(0).u16(36).u16(258).u8(5).raw("hello");
  auto tables = GlyphFontTables({kSquare, kSquare, kSquare});
  tables["post"] = post.s;
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(BuildSfnt(tables)));
  EXPECT_EQ(p.post().glyphNames, (std::vector<std::string>{".notdef", "A", "hello"}));
  EXPECT_EQ(p.HasPostName("hello"), 2);
  EXPECT_EQ(p.HasPostName("A"), 1);
  // Names are matched with their case, so "a" does not find "A".
  EXPECT_EQ(p.HasPostName("a"), -1);
  EXPECT_EQ(p.PostGlyphNameCount(), 3);
}

TEST(TrueTypeParser, HorizontalMetricsInThousandUnitSpace) {
  Be hhea;
  // Ascender 1600 and descender -400 at 2000 units per em, halved to 800 and -200 when read.
  hhea.u32(0x00010000).u16(1600).u16(-400 & 0xFFFF).u16(0).u16(2000).u16(0).u16(0).u16(0);
  // The last word is the number of advance and bearing pairs in hmtx: two, for three glyphs.
  hhea.u16(1).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).u16(2);
  Be hmtx;
  // Pairs of advance and left side bearing: 1000 for glyph 0 and 500 for glyph 1.
  hmtx.u16(1000).u16(0).u16(500).u16(0);
  auto tables = GlyphFontTables({kSquare, kSquare, kSquare}, 2000);
  tables["hhea"] = hhea.s;
  tables["hmtx"] = hmtx.s;
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(BuildSfnt(tables)));
  EXPECT_EQ(p.hhea().Ascender, 800);
  EXPECT_EQ(p.hhea().Descender, -200);
  EXPECT_EQ(p.GetWidth(0), 500);
  EXPECT_EQ(p.GetWidth(1), 250);
  EXPECT_EQ(p.GetWidth(2), 250);  // past the metrics: the last one
  TFontTrueTypeParser none;
  ASSERT_TRUE(none.LoadFromString(BuildSfnt(GlyphFontTables({kSquare}))));
  // This font gets no hhea or hmtx from the test, and its width is reported as 750.
  EXPECT_EQ(none.GetWidth(0), 750);
}

TEST(TrueTypeParser, CollectionsReadTheirFirstFont) {
  const std::string font = BuildSfnt(GlyphFontTables({kSquare, kSquare}));
  auto collection = [&](uint32_t count) {
    Be ttc;
    // The 12-byte collection header and a single 4-byte font offset take 16 bytes, which is where
    // the font begins. One offset is written whatever the count claims.
    ttc.tag("ttcf").u32(0x00010000).u32(count).u32(16);
    // Offsets inside the font are from the start of the file: shift them by the header.
    std::string f = font;
    const int tables = (uint8_t(f[4]) << 8) | uint8_t(f[5]);
    for (int t = 0; t < tables; ++t) {
      // The font header takes 12 bytes, a table record 16, and the offset sits 8 bytes into the
      // record: for the second table 12 + 16 + 8 = 36.
      const size_t at = 12 + 16 * size_t(t) + 8;
      uint32_t off = uint32_t(uint8_t(f[at])) << 24 | uint32_t(uint8_t(f[at + 1])) << 16 |
                     uint32_t(uint8_t(f[at + 2])) << 8 | uint8_t(f[at + 3]);
      off += 16;
      // Written back with the high byte first, as it was read.
      for (int k = 0; k < 4; ++k) f[at + size_t(k)] = char(off >> (24 - 8 * k));
    }
    return ttc.s + f;
  };
  TFontTrueTypeParser p;
  EXPECT_TRUE(p.LoadFromString(collection(2)));
  EXPECT_EQ(p.GlyphCount(), 2);
  EXPECT_EQ(Outline(p, 1), "M 0 0 L 100 0 L 100 100 L 0 100 Z");
  EXPECT_TRUE(p.LoadFromString(collection(1000000000)));  // the count sizes nothing
  // With a count of 0 there is no first font to load.
  EXPECT_FALSE(p.LoadFromString(collection(0)));
}
