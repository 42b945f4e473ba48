#include <gtest/gtest.h>

#include "core/CodePage.h"
#include "core/PDFDocEncoding.h"
#include "core/Utf8Text.h"

namespace vx {
namespace {

TEST(PDFDocEncoding, DiffersFromTheAnsiCodePageWhereTheTablesDiffer) {
  struct Case {
    unsigned char byte;
    char16_t doc;
  };
  const Case cases[] = {
      {0x18, 0x02D8}, {0x1F, 0x02DC}, {0x80, 0x2022}, {0x84, 0x2014}, {0x8D, 0x201C},
      {0x92, 0x2122}, {0x93, 0xFB01}, {0x95, 0x0141}, {0x9D, 0x0161}, {0xA0, 0x20AC},
      {0x7F, 0xFFFD}, {0x9F, 0xFFFD}, {0xAD, 0xFFFD},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PDFDocCharToUtf16(c.byte), c.doc) << int(c.byte);
    EXPECT_NE(PDFDocCharToUtf16(c.byte), AnsiCharToUtf16(c.byte)) << int(c.byte);
  }
}

TEST(PDFDocEncoding, AsciiControlsAndLatin1MapToThemselves) {
  for (int b : {0x09, 0x0A, 0x0D, 0x20, 0x41, 0x7E, 0xA1, 0xC9, 0xE9, 0xFF})
    EXPECT_EQ(PDFDocCharToUtf16(static_cast<unsigned char>(b)), char16_t(b)) << b;
  EXPECT_EQ(PDFDocEncodingToUtf16("caf\xE9 \x93" "ne"), u"caf\u00e9 \ufb01ne");
}

TEST(Utf8Text, DecodesAllSequenceLengths) {
  EXPECT_EQ(Utf8ToUtf16("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), u"A\u00e9\u20ac\U0001F600");
  EXPECT_EQ(Utf8ToUtf16(""), u"");
}

TEST(Utf8Text, MalformedBytesBecomeReplacementCharacters) {
  struct Case {
    const char* in;
    std::u16string out;
  };
  const Case cases[] = {
      {"a\xC3", u"a\ufffd"},                      // truncated at the end
      {"\xC3(", u"\ufffd("},                      // missing continuation
      {"\x80x", u"\ufffdx"},                      // stray continuation
      {"\xC0\xAF", u"\ufffd\ufffd"},              // overlong
      {"\xED\xA0\x80", u"\ufffd\ufffd\ufffd"},    // encoded surrogate
      {"\xF4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},  // above U+10FFFF
      {"\xFF", u"\ufffd"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vx
