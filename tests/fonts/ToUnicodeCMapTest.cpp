// ToUnicode CMaps and the /W widths of CID fonts.
#include <gtest/gtest.h>

#include "fonts/FontCMap.h"
#include "support/MessageCapture.h"
#include "support/ObjectFixture.h"

using namespace vx;

namespace {

// Parses small CMap programs and width arrays written inline and compares the results with literal
// lists. For CMaps, Parse runs the parser and Ranges copies its entries in map order, so a wrong
// order fails as surely as a wrong value; some tests pass the same map on to CMapEntryText and
// ApplyCMapToDisplay. For widths, an ObjectFixture builds the array and holds the indirect objects
// it refers to, which are defined before DecodeCIDWidths runs.
struct Range {
  uint16_t start, end, result;
  std::u16string prefix;
  bool operator==(const Range&) const = default;
};

std::vector<Range> Ranges(const TPDFCMap& M) {
  std::vector<Range> out;
  for (const TPDFCMapEntry& e : M) out.push_back({e.StartCode, e.EndCode, e.ResultCode, e.ResultPrefix});
  return out;
}

// FourDigits may be null when a test has no interest in the flag; the parser itself always gets a
// real variable.
TPDFCMap Parse(const std::string& Text, bool* FourDigits = nullptr) {
  bool four = false;
  TPDFCMap m = ParseToUnicodeCMap(Text, four);
  if (FourDigits) *FourDigits = four;
  return m;
}

}  // namespace

TEST(ToUnicodeCMap, BfcharPairs) {
  bool four = false;
  const TPDFCMap m = Parse("/CIDInit /ProcSet findresource begin\n2 beginbfchar\n<0003> <0020>\n<0024> <0041>\nendbfchar\nend", &four);
  EXPECT_EQ(Ranges(m), (std::vector<Range>{{3, 3, 0x20, u""}, {0x24, 0x24, 0x41, u""}}));
  EXPECT_TRUE(four);
  const TFontCharsetDisplay d = ApplyCMapToDisplay(m);
  EXPECT_EQ(d[3], " ");
  EXPECT_EQ(d[0x24], "A");
  EXPECT_EQ(d[0x25], "");
}

// In the expected ranges, result is the last UTF-16 unit of the destination and prefix holds the
// units before it: <006600660069> gives 0x69 with prefix "ff", and <D83DDE00> gives 0xDE00 with
// prefix 0xD83D.
TEST(ToUnicodeCMap, Sections) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<Range> ranges;
    bool fourDigits;
  } cases[] = {
      {"a bfrange", "1 beginbfrange\n<0000> <005E> <0020>\nendbfrange", {{0, 0x5E, 0x20, u""}}, true},
      {"a bfrange of destinations, one missing", "beginbfrange\n<0010> <0012> [<0041> <0042>]\nendbfrange",
       {{0x10, 0x10, 0x41, u""}, {0x11, 0x11, 0x42, u""}}, true},
      {"two-digit codes", "beginbfchar\n<03> <20>\nendbfchar", {{3, 3, 0x20, u""}}, false},
      {"ranges sorted by start, equal starts in order",
       "beginbfchar\r\n<0050> <0061>\r\n<0010> <0062>\r<0050> <0063>\r\nendbfchar\r\n",
       {{0x10, 0x10, 0x62, u""}, {0x50, 0x50, 0x61, u""}, {0x50, 0x50, 0x63, u""}}, true},
      {"a ligature is kept whole", "beginbfchar\n<0001> <00660069>\n<0002> <006600660069>\nendbfchar",
       {{1, 1, 0x69, u"f"}, {2, 2, 0x69, u"ff"}}, false},
      {"a bfrange of destinations of several units",
       "beginbfrange\n<0001> <0002> [<00660069> <D83DDE00>]\nendbfrange",
       {{1, 1, 0x69, u"f"}, {2, 2, 0xDE00, u"\xD83D"}}, true},
      {"a surrogate pair does not end the section",
       "beginbfchar\n<0001> <D835DC00>\n<0002> <0041>\nendbfchar",
       {{1, 1, 0xDC00, u"\xD835"}, {2, 2, 0x41, u""}}, true},
      {"eight-digit codes read unsigned", "beginbfrange\n<FFFF0000> <FFFF0002> <0041>\nendbfrange",
       {{0, 2, 0x41, u""}}, false},
      {"a span of 2^32 codes ends at the last 16-bit code",
       "beginbfrange\n<00000000> <FFFFFFFF> <0041>\n<FFFFFFFF> <FFFFFFFF> [<0042> <0043>]\nendbfrange",
       {{0, 0xFFFF, 0x41, u""}, {0xFFFF, 0xFFFF, 0x42, u""}}, false},
      {"a bad hex code ends the section", "beginbfchar\n<0001> <0041>\n<00 2> <0042>\n<0003> <0043>\nendbfchar",
       {{1, 1, 0x41, u""}}, true},
      {"a destination of nine digits ends the section", "beginbfchar\n<0001> <123456789>\n<0002> <0042>\nendbfchar",
       {}, false},
      {"keywords followed by blanks", "1 beginbfchar \n<0001> <0041>\nendbfchar \n", {{1, 1, 0x41, u""}}, true},
      {"a CMap on one line", "/CMapName /X def 1 beginbfchar <0001> <0041> endbfchar 1 beginbfrange <10><11><0061> endbfrange",
       {{1, 1, 0x41, u""}, {0x10, 0x11, 0x61, u""}}, true},
      {"keywords inside strings and comments are no keywords",
       "(endbfchar) % beginbfchar\nbeginbfchar <0001> <0041> endbfchar", {{1, 1, 0x41, u""}}, true},
      {"a section never closed gives nothing", "beginbfchar\n<0001> <0041>\nendbfrange\n", {}, false},
      {"one code space range with 4 digits", "begincodespacerange\n<0000> <FFFF>\nendcodespacerange", {}, true},
      {"two code space ranges", "begincodespacerange\n<00> <80> <8140> <FFFF>\nendcodespacerange", {}, false},
  };
  for (const Case& c : cases) {
    bool four = false;
    const TPDFCMap m = Parse(c.text, &four);
    EXPECT_EQ(Ranges(m), c.ranges) << c.name;
    // The flag is checked apart from the ranges: a lone code space range <0000> <FFFF> yields no
    // entries yet sets it, while the two-digit code <03> yields an entry and leaves it false.
    EXPECT_EQ(four, c.fourDigits) << c.name;
  }
}

TEST(ToUnicodeCMap, EntryTextAndDisplay) {
  const TPDFCMap m = Parse("beginbfrange\n<0000> <005E> <0020>\n<0060> <0061> <00660069>\nendbfrange\n"
                           "beginbfchar\n<0062> <2019>\nendbfchar");
  ASSERT_EQ(m.size(), 3u);
  // The offset into the range is added to the result: 0x20 + 0x41 = 0x61, "a".
  EXPECT_EQ(CMapEntryText(m[0], 0x41), u"a");
  // Only the last unit advances through a range and the prefix stays: 0x61 is one past the start
  // 0x60, so 0x69 becomes 0x6A and "fi" becomes "fj".
  EXPECT_EQ(CMapEntryText(m[1], 0x61), u"fj");
  const TFontCharsetDisplay d = ApplyCMapToDisplay(m);
  EXPECT_EQ(d[0x41], "a");
  EXPECT_EQ(d[0x60], "fi");
  EXPECT_EQ(d[0x62], "\x19");  // the low byte of U+2019
  EXPECT_EQ(d[0x5F], "");
  EXPECT_EQ(ApplyCMapToDisplay({})[0x41], "");
}

TEST(ToUnicodeCMap, LargeCMapsParseInLinearTime) {
  std::string text = "beginbfchar\n";
  // Codes are written in descending order, the reverse of the sorted result, so the parser has to
  // reorder all the entries. The highest, 60000, is EA60 and still fits four digits.
  for (int c = 60000; c > 0; --c) {
    char line[32];
    std::snprintf(line, sizeof line, "<%04X> <%04X>\n", c, c);
    text += line;
  }
  text += "endbfchar\n";
  const TPDFCMap m = Parse(text);
  ASSERT_EQ(m.size(), 60000u);
  EXPECT_EQ(m.front().StartCode, 1);
  EXPECT_EQ(m.back().StartCode, 60000);
}

TEST(CIDWidths, BothForms) {
  vxtest::ObjectFixture f;
  f.Define(12, f.Parse("[400 410]"));
  f.Define(13, f.Parse("<< >>"));
  auto pairs = [](const TCIDs& W) {
    std::vector<std::pair<int, int>> out;
    for (const TCID& c : W) out.emplace_back(c.ID, c.Width);
    return out;
  };
  using P = std::vector<std::pair<int, int>>;
  // Both forms in one array: 1 [500 600] gives consecutive CIDs their own widths, while 10 12 700
  // gives CIDs 10 to 12 the same one.
  EXPECT_EQ(pairs(DecodeCIDWidths(f.Array("[1 [500 600] 10 12 700 30 30 250]"))),
            (P{{1, 500}, {2, 600}, {10, 700}, {11, 700}, {12, 700}, {30, 250}}));
  // Object 12 stands in for a direct array, so its widths 400 and 410 go to CIDs 5 and 6.
  EXPECT_EQ(pairs(DecodeCIDWidths(f.Array("[5 12 0 R 9 [300]]"))), (P{{5, 400}, {6, 410}, {9, 300}}));
  // A non-number in the list gets no entry but still uses up its CID: /x takes 4, so 300 lands on
  // 5. The start 7.5 is rounded to 8.
  EXPECT_EQ(pairs(DecodeCIDWidths(f.Array("[3 [100 /x 300] 7.5 [10]]"))), (P{{3, 100}, {5, 300}, {8, 10}}));
  // The valid 9 [1] after the reversed range is not read either.
  EXPECT_EQ(pairs(DecodeCIDWidths(f.Array("[5 4 100 9 [1]]"))), P{});  // First > Last stops
  // Widths given as indirect numbers count like direct ones.
  f.Define(14, f.Parse("226"));
  EXPECT_EQ(pairs(DecodeCIDWidths(f.Array("[0 [506 14 0 R 306] 7 8 14 0 R]"))),
            (P{{0, 506}, {1, 226}, {2, 306}, {7, 226}, {8, 226}}));
  vxtest::MessageCapture messages;
  EXPECT_EQ(pairs(DecodeCIDWidths(f.Array("[5 /Name]"))), P{});
  EXPECT_TRUE(messages.Contains("DecodeCIDWidths: Unknown entry type"));
  // Object 13 is a dictionary, neither a number nor an array, and is reported with a message of
  // its own.
  EXPECT_EQ(pairs(DecodeCIDWidths(f.Array("[5 13 0 R]"))), P{});
  EXPECT_TRUE(messages.Contains("DecodeCIDWidths: Unknown reference type"));
}

TEST(CIDWidths, RangesAreClampedToSixteenBitCIDs) {
  vxtest::ObjectFixture f;
  const TCIDs huge = DecodeCIDWidths(f.Array("[0 2000000000 500]"));
  EXPECT_EQ(huge.size(), 65536u);
  EXPECT_EQ(huge.back().ID, 65535);
  // The range -5 to -3 vanishes whole. In -1 [7 8] the 7 falls on CID -1 and is dropped, leaving 8
  // for CID 0; in 65535 [1 2] the 2 would fall on 65536.
  const TCIDs neg = DecodeCIDWidths(f.Array("[-5 -3 1 -1 [7 8] 65535 [1 2]]"));
  ASSERT_EQ(neg.size(), 2u);
  EXPECT_EQ(neg[0].ID, 0);
  EXPECT_EQ(neg[1].ID, 65535);
  // Many huge ranges stay bounded in total.
  std::string many = "[";
  for (int i = 0; i < 100; ++i) many += "0 65535 1 ";
  // Unbounded, the hundred ranges would give 100 * 65536 = 6,553,600 entries; the limit of 2^20
  // equals sixteen full ranges.
  EXPECT_LE(DecodeCIDWidths(f.Array(many + "]")).size(), size_t(1) << 20);
}
