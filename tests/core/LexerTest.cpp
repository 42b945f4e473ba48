#include <gtest/gtest.h>

#include "core/uGlobals.h"

using namespace vx;

TEST(CharClasses, SetsDifferWhereTheyShould) {
  for (int c = 0; c < 256; ++c) {
    const unsigned char b = static_cast<unsigned char>(c);
    const bool six = c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
    EXPECT_EQ(IsPDFWhiteSpace(b), six) << c;
    EXPECT_EQ(IsWhite(b), six && c != 0 && c != 12) << c;
    EXPECT_EQ(IsPDFDelimiter(b), std::string_view("()<>[]/%{}").find(char(c)) != std::string_view::npos && c != 0) << c;
    EXPECT_EQ(IsWhiteOrDelimiter(b), IsPDFWhiteSpace(b) || IsPDFDelimiter(b)) << c;
  }
  EXPECT_TRUE(IsNumChar('.'));
  EXPECT_FALSE(IsNumChar('-'));
  EXPECT_FALSE(IsNumChar('+'));
  EXPECT_TRUE(IsHexDigit('f'));
  EXPECT_FALSE(IsHexDigit('g'));
  // Bytes above 127 belong to no class (a signed char must not sneak in as a delimiter).
  EXPECT_FALSE(IsWhiteOrDelimiter(static_cast<unsigned char>('\xA0')));
}

TEST(Scanners, SkipWhiteSpaceToEOLStopsOnLineBreak) {
  int64_t pos = 1;
  EXPECT_TRUE(SkipWhiteSpaceToEOL("  \r\nx", pos));
  EXPECT_EQ(pos, 3);  // on the CR of the pair
  pos = 2;
  EXPECT_FALSE(SkipWhiteSpaceToEOL("\r\n", pos));
  EXPECT_EQ(pos, 2);  // the CR was not passed by this call
  pos = 1;
  EXPECT_TRUE(SkipWhiteSpaceToEOL(" \r x", pos));  // a lone CR is plain white space
  EXPECT_EQ(pos, 4);
  pos = 1;
  EXPECT_TRUE(SkipWhiteSpaceToEOL(" \f\n", pos));
  EXPECT_EQ(pos, 3);
}

TEST(Scanners, SkipWhiteSpaceAfterEOLConsumesOneLF) {
  int64_t pos = 1;
  EXPECT_TRUE(SkipWhiteSpaceAfterEOL(" \r\n\nx", pos));
  EXPECT_EQ(pos, 4);
  pos = 1;
  EXPECT_TRUE(SkipWhiteSpaceAfterEOL("\r \rx", pos));
  EXPECT_EQ(pos, 4);
  pos = 1;
  EXPECT_FALSE(SkipWhiteSpaceAfterEOL("x", pos));
}

TEST(Scanners, SkipWhiteSpaceAndReadUntilWhiteSpace) {
  std::string s("\0\t\n\f\r abc def", 13);
  int64_t pos = 1;
  EXPECT_TRUE(SkipWhiteSpace(s, pos));
  EXPECT_EQ(pos, 7);
  AnsiString tok = "old";
  EXPECT_TRUE(ReadUntilWhiteSpace(s, pos, tok));
  EXPECT_EQ(tok, "abc");
  EXPECT_EQ(pos, 10);
  EXPECT_FALSE(ReadUntilWhiteSpace(s, pos, tok));
  EXPECT_EQ(tok, "");
  pos = 11;
  EXPECT_TRUE(ReadUntilWhiteSpace(s, pos, tok));
  EXPECT_EQ(tok, "def");
  EXPECT_EQ(pos, 14);
  // Positions outside the string never read.
  pos = 0;
  EXPECT_FALSE(SkipWhiteSpace(s, pos));
  pos = 100;
  EXPECT_FALSE(SkipWhiteSpace(s, pos));
}

TEST(Scanners, SkipWhiteAndCommentsHonoursEndPos) {
  const std::string buf = "  %comment\r\n %x\n  obj";
  int64_t pos = 1;
  SkipWhiteAndComments(pos, static_cast<int64_t>(buf.size()) + 1, buf.data());
  EXPECT_EQ(buf[pos - 1], 'o');
  // EndPos inside the comment: stops there and never looks further.
  pos = 1;
  SkipWhiteAndComments(pos, 6, buf.data());
  EXPECT_EQ(pos, 6);
  pos = 5;
  SkipWhiteAndComments(pos, 5, buf.data());
  EXPECT_EQ(pos, 5);
}

TEST(Splitters, ExtractFirstToken) {
  struct Case { const char* in; const char* token; const char* rest; };
  for (auto c : {Case{"12 0 obj<<", "12", "0 obj<<"}, {"obj<</Type", "obj", "<</Type"},
                 {"obj[1]", "obj", "[1]"}, {"obj/Name", "obj", "/Name"}, {"trailer", "trailer", ""},
                 {"x", "", "x"}, {"  x", "", "x"}, {"\r\nendobj \n ", "endobj", " "},
                 {"a\tb", "a", "b"}, {"objx y", "objx", "y"}}) {
    AnsiString s = c.in, tok = "junk";
    ExtractFirstToken(s, tok);
    EXPECT_EQ(tok, c.token) << c.in;
    EXPECT_EQ(s, c.rest) << c.in;
  }
}

TEST(Splitters, ExtractLeadingNumberNeverTakesLastByte) {
  struct Case { const char* in; const char* number; const char* rest; };
  for (auto c : {Case{"abc12 0 R", "12", " 0 R"}, {"123", "12", "3"}, {"7", "", "7"},
                 {"", "", ""}, {"-4.5 x", "4.5", " x"}, {"abc", "", "c"}}) {
    AnsiString s = c.in, num = "junk";
    ExtractLeadingNumber(s, num);
    EXPECT_EQ(num, c.number) << c.in;
    EXPECT_EQ(s, c.rest) << c.in;
  }
  AnsiString s = "x";
  StripToNumber(s);
  EXPECT_EQ(s, "x");
}

TEST(Searching, LastPos) {
  const std::string s = "stream abc stream def";
  EXPECT_EQ(LastPos("stream", s, -1), 12);
  EXPECT_EQ(LastPos("stream", s, 11), 1);
  EXPECT_EQ(LastPos("stream", s, 12), 12);  // may extend past Start
  EXPECT_EQ(LastPos("ab", "ab", 1), 0);
  EXPECT_EQ(LastPos("ab", "ab", 0), 1);
  EXPECT_EQ(LastPos("", "ab", -1), 0);
  EXPECT_EQ(LastPos("abc", "ab", -1), 0);
  EXPECT_EQ(LastPos("x", "", -1), 0);
}

TEST(Searching, IndexOfAnsiStringFoldsAsciiOnly) {
  EXPECT_EQ(IndexOfAnsiString("flatedecode", {"ASCIIHexDecode", "FlateDecode", "flatedecode"}), 1);
  EXPECT_EQ(IndexOfAnsiString("x", {"a", "b"}), -1);
  EXPECT_EQ(IndexOfAnsiString("\xe9", {"\xc9"}), -1);
}

TEST(Searching, SplitKeyValue) {
  AnsiString tail, head;
  SplitKeyValue(" Arial , Bold\t", ',', tail, head);
  EXPECT_EQ(head, "Arial");
  EXPECT_EQ(tail, "Bold");
  SplitKeyValue(" Arial ", ',', tail, head);
  EXPECT_EQ(head, "Arial");
  EXPECT_EQ(tail, "");
  SplitKeyValue("a,b,c", ',', tail, head);
  EXPECT_EQ(head, "a");
  EXPECT_EQ(tail, "b,c");
}

TEST(Geometry, NormalizeRectF) {
  TRectF r = NormalizeRectF(MakeRectF(10, 20, 0, 5));
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Top, 5);
  EXPECT_EQ(r.Right, 10);
  EXPECT_EQ(r.Bottom, 20);
  r = NormalizeRectF(MakeRectF(1, 2, 3, 4));
  EXPECT_EQ(r.Left, 1);
  EXPECT_EQ(r.Bottom, 4);
}
