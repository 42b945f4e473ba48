// Words from runs, the page-text formats, area text and search.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "render/uPageText.h"

namespace {

using namespace vx;

constexpr TARGBColorByte kBlack{255, 0, 0, 0};

// A word record with its lower edge at Y and upper edge at Y + H (walk coordinates, y up).
TTextRecord Word(std::u16string text, float x, float y, float w, float h) {
  TTextRecord r;
  r.TopLeft = {x, y};
  r.TopRight = {x + w, y};
  r.BottomRight = {x + w, y + h};
  r.BottomLeft = {x, y + h};
  r.Word = std::move(text);
  r.FontName = u"Arial";
  r.TextSize = 12;
  return r;
}

// A run in a matrix of one point per glyph unit: X and Width along x, Y and Height along y.
void AddRun(TWordBuilder& b, const std::u16string& text, float x, float y, float w, TARGBColorByte c = kBlack,
            float size = 12) {
  b.Add(IdentityMatrix, text, c, "F", size, x, y, w, 10);
}

TEST(PageText, PositionsLineIsExact) {
  TTextRecordArray words{Word(u"Hi", 10, 700.25f, 10, 12)};
  EXPECT_EQ(GetPageText(words, 792, u"|||", TTextExtractionOption::teWordsAndPositions),
            u"10|||91.75|||20|||91.75|||20|||79.75|||10|||79.75|||Hi\r\n");
  EXPECT_EQ(GetPageText(words, 792, u";", TTextExtractionOption::teWordsAndPositionsAndFonts),
            u"Arial;12;10;91.75;20;91.75;20;79.75;10;79.75;Hi\r\n");
}

TEST(PageText, OutputWordsLoseControlCharactersAndCarriageReturns) {
  TTextRecordArray words{Word(u"a\rb\x01" u"c", 0, 0, 5, 5)};
  EXPECT_EQ(GetPageText(words, 10, u",", TTextExtractionOption::teWordsAndPositions), u"0,10,5,10,5,5,0,5,a bc\r\n");
  EXPECT_EQ(words[0].Word, u"a b\x01" u"c");
}

TEST(PageText, CoordinatesKeepTheirPointUnderADecimalCommaLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  const struct {
    float value;
    const char16_t* text;
  } cases[] = {{1.0f / 3, u"0.33333"}, {12.0f, u"12"}, {91.75f, u"91.75"}, {-0.000001f, u"0"}, {-2.5f, u"-2.5"},
               {1234567.0f, u"1234567"}};
  for (const auto& c : cases) EXPECT_EQ(FormatTextCoordinate(c.value), c.text) << c.value;
  TTextRecordArray words{Word(u"x", 0.5f, 0, 1, 1)};
  EXPECT_EQ(GetPageText(words, 2, u",", TTextExtractionOption::teWordsAndPositions), u"0.5,2,1.5,2,1.5,1,0.5,1,x\r\n");
  std::setlocale(LC_ALL, saved.c_str());
  if (!german) GTEST_SKIP() << "de_DE.UTF-8 locale not installed; checked in the C locale only";
}

TEST(PageText, AreaTextJoinsLinesAndLeavesOutCutWords) {
  // Page 100 high: "one" and "two" on one line (y 80..90), "three" below (y 60..70).
  TTextRecordArray words{Word(u"one", 10, 80, 20, 10), Word(u"two", 40, 80, 20, 10), Word(u"three", 10, 60, 30, 10)};
  EXPECT_EQ(GetPageText(words, 100, -1, -1, -1, -1), u"one two\r\nthree");
  EXPECT_EQ(GetPageText(words, 100, u"", TTextExtractionOption::teWords), u"one two\r\nthree");
  // A rectangle (y downward) around the first line only.
  EXPECT_EQ(GetPageText(words, 100, 0, 5, 100, 20), u"one two");
  // Cutting "two" in half leaves it out.
  EXPECT_EQ(GetPageText(words, 100, 0, 5, 50, 40), u"one\r\nthree");
  EXPECT_EQ(GetPageText(TTextRecordArray{}, 100, -1, -1, -1, -1), u"");
}

TEST(WordBuilder, MergesTouchingRunsOfOneStyleOnly) {
  TWordBuilder b;
  AddRun(b, u"Hel", 0, 0, 30);
  AddRun(b, u"lo", 30, 0, 20);                       // continues "Hel"
  AddRun(b, u"red", 50, 0, 30, {255, 255, 0, 0});    // another colour: a word of its own
  AddRun(b, u"far", 82, 0, 10, {255, 255, 0, 0});    // 2 points after it: more than 12 / 7
  AddRun(b, u"", 100, 0, 10);                        // empty runs are dropped
  const TTextRecordArray& w = b.Records();
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].Word, u"Hello");
  EXPECT_FLOAT_EQ(w[0].TopRight.X, 50);
  EXPECT_FLOAT_EQ(w[0].BottomRight.Y, 10);
  EXPECT_FLOAT_EQ(w[0].TopLeft.X, 0);
  EXPECT_EQ(w[1].Word, u"red");
  EXPECT_EQ(w[2].Word, u"far");
}

TEST(WordBuilder, TouchingRunsJoinAcrossFontsButNotSizes) {
  // A word whose letters come from several fonts (subset fonts, one glyph each) is one word,
  // named by its first run's font; another size still starts a word.
  TWordBuilder b;
  b.Add(IdentityMatrix, u"Cop", kBlack, "F1", 12, 0, 0, 30, 10);
  b.Add(IdentityMatrix, u"y", kBlack, "F2", 12, 30, 0, 10, 10);
  b.Add(IdentityMatrix, u"right", kBlack, "F1", 12, 40, 0, 50, 10);
  b.Add(IdentityMatrix, u"1", kBlack, "F2", 7, 90, 0, 5, 10);
  const TTextRecordArray& w = b.Records();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].Word, u"Copyright");
  EXPECT_EQ(w[0].FontName, u"F1");
  EXPECT_FLOAT_EQ(w[0].TopRight.X, 90);
  EXPECT_EQ(w[1].Word, u"1");
  EXPECT_EQ(w[1].FontName, u"F2");
}

TEST(WordBuilder, FirstCandidateWinsAndMovedEndsAreFound) {
  TWordBuilder b;
  AddRun(b, u"a", 0, 0, 10);   // word 0 ends at 10
  AddRun(b, u"b", 10.5f, 50, 10);  // elsewhere
  AddRun(b, u"c", 10.5f, 0.5f, 5); // near word 0's end: word 0 (first match) takes it, end 15.5
  AddRun(b, u"d", 15.5f, 0.5f, 5); // follows the moved end
  const TTextRecordArray& w = b.Records();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].Word, u"acd");
  EXPECT_EQ(w[1].Word, u"b");
}

TEST(WordBuilder, ManyRunsOnOneLineStayOneWordEach) {
  // 20,000 separate words: each lookup sees only its neighbours.
  TWordBuilder b;
  for (int i = 0; i < 20000; ++i) AddRun(b, u"w", float(i % 200) * 20, float(i / 200) * 20, 10);
  EXPECT_EQ(b.Records().size(), 20000u);
  EXPECT_EQ(b.TakeRecords().size(), 20000u);
  EXPECT_TRUE(b.Records().empty());
}

class Search : public ::testing::Test {
 protected:
  // Page 100 high; "Hello world" twice on a line at y 80, "hello" and "Éte" below.
  TTextRecordArray words{Word(u"Hello", 10, 80, 20, 10), Word(u"world", 35, 80, 20, 10),
                         Word(u"Hello", 60, 80, 20, 10), Word(u"world!", 85, 70, 20, 10),
                         Word(u"xhelloy", 10, 60, 30, 10), Word(u"\u00e9t\u00e9", 50, 60, 20, 10)};
  float l = 0, t = 0, w = 0, h = 0;
  int32_t index = 0;
  bool Find(const std::u16string& text, bool cs, int32_t occ) { return FindText(words, 100, text, cs, l, t, w, h, occ, index); }
};

TEST_F(Search, OneTermMatchesInsideWordsAndReportsTheWholeWord) {
  ASSERT_TRUE(Find(u"ell", true, 3));
  EXPECT_EQ(index, 5);
  EXPECT_FLOAT_EQ(l, 10);
  EXPECT_FLOAT_EQ(t, 30);
  EXPECT_FLOAT_EQ(w, 30);
  EXPECT_FLOAT_EQ(h, 10);
}

TEST_F(Search, SeveralTermsNeedConsecutiveWordsOnOneBaseline) {
  ASSERT_TRUE(Find(u"Hello world", true, 1));
  EXPECT_EQ(index, 1);
  EXPECT_FLOAT_EQ(w, 45);  // to the right edge of "world"
  // The second "Hello" is followed by "world!" on another baseline.
  EXPECT_FALSE(Find(u"Hello world", true, 1));
  EXPECT_EQ(index, 1);
  index = 0;
  EXPECT_TRUE(Find(u"\"Hello\" \"world\"", true, 1));
}

TEST_F(Search, OccurrencesCountFromTheIndexAndContinue) {
  ASSERT_TRUE(Find(u"Hello", true, 2));
  EXPECT_EQ(index, 3);
  EXPECT_FLOAT_EQ(l, 60);
  EXPECT_FALSE(Find(u"Hello", true, 1));  // no third one from word 3
  index = 0;
  EXPECT_FALSE(Find(u"world", true, 3));
  EXPECT_EQ(index, 0);
}

TEST_F(Search, CaseInsensitiveUpperCasesBothSides) {
  ASSERT_TRUE(Find(u"\u00c9T\u00c9", false, 1));
  EXPECT_EQ(index, 6);
  index = 0;
  EXPECT_FALSE(Find(u"\u00c9T\u00c9", true, 1));
  ASSERT_TRUE(Find(u"HELLO", false, 3));
  EXPECT_EQ(index, 5);
}

TEST_F(Search, NothingToFind) {
  EXPECT_FALSE(Find(u"  \t ", true, 1));
  EXPECT_FALSE(Find(u"Hello", true, 0));
  index = 99;
  EXPECT_FALSE(Find(u"Hello", true, 1));
  index = 0;
  EXPECT_FALSE(FindText({}, 100, u"Hello", true, l, t, w, h, 1, index));
}

}  // namespace
