#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/uGlobals.h"

using namespace vx;
using namespace std::string_literals;

TEST(ASCII85, DecodesGroupsAndPartialGroups) {
  struct Case { std::string in, out; };
  for (const auto& c : {Case{"87cURDZ~>", "Hello"}, {"z~>", "\0\0\0\0"s}, {"9jqo^~>", "Man "},
                        {"87cURDZ", ""}, {"~>", ""}, {"87c\r\nUR DZ\t~ >", "Hello"},
                        {"9jqo^z~>", "Man \0\0\0\0"s}, {"9j~>", "M"}, {"9jq~>", "Ma"}, {"9jqo~>", "Man"},
                        {"9~>", ""}, {"9jqo^9~>", "Man "}, {"87cURDZ~>junk", ""}, {"87cURDZ~> \n", "Hello"},
                        {"z", ""}, {"", ""}})
    EXPECT_EQ(ASCII85Decode(c.in), c.out) << c.in;
}

TEST(ASCII85, ZExpandsEvenInsideAGroup) {
  // "9j" + five '!' from 'z' fill a group of five and leave "!!" as a partial group of two.
  std::string expanded = ASCII85Decode("9j!!!!!~>");
  EXPECT_EQ(ASCII85Decode("9jz~>"), expanded);
  EXPECT_EQ(expanded.size(), 5u);
}

TEST(ASCII85, OverflowingGroupWrapsModulo2To32) {
  // "uuuuu" is 85^5 - 1, beyond 32 bits; the value wraps instead of failing.
  uint64_t v = 0;
  for (int i = 0; i < 5; ++i) v = v * 85 + 84;
  v &= 0xFFFFFFFFu;
  std::string expect = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  EXPECT_EQ(ASCII85Decode("uuuuu~>"), expect);
}

TEST(ASCIIHex, DecodesAndPadsOddLength) {
  EXPECT_EQ(ASCIIHexDecode("48 65 6c 6C 6f>"), "Hello");
  EXPECT_EQ(ASCIIHexDecode("414"), "\x41\x40");
  EXPECT_EQ(ASCIIHexDecode("41>42"), "AB");  // nothing special happens at '>'
  EXPECT_EQ(ASCIIHexDecode(""), "");
  EXPECT_EQ(ASCIIHexDecode("\xff" "4\x80" "1"), "A");
}

TEST(ASCIIHex, BadPairRaisesConversionError) {
  EXPECT_THROW(ASCIIHexDecode("G1"), EConvertError);
  EXPECT_THROW(ASCIIHexDecode("4142zz"), EConvertError);
  try {
    ASCIIHexDecode("41G1");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("G1"), std::string::npos);
  }
}

TEST(LiteralStrings, UnescapeTable) {
  struct Case { std::string in, out; };
  for (const auto& c : {Case{"a\\\nb", "ab"}, {"a\\\r\nb", "ab"}, {"a\\\rb", "ab"}, {"\\101", "A"},
                        {"\\7", "\x07"}, {"\\53", "+"}, {"\\0053", "\x05" "3"}, {"\\q", "q"},
                        {"\\n\\r\\t\\b\\f", "\n\r\t\b\f"}, {"\\(\\)\\\\", "()\\"}, {"abc\\", "abc"},
                        {"\\777", "\xff"}, {"\\400", "\0"s}, {"\\18", "\x01" "8"}, {"a\r\nb", "a\r\nb"}})
    EXPECT_EQ(UnescapePDFString(c.in), c.out) << c.in;
}

TEST(LiteralStrings, EscapeTable) {
  EXPECT_EQ(EscapePDFString("a(b)c\\\r\n\t\b\f"), "a\\(b\\)c\\\\\\r\\n\\t\\b\\f");
  EXPECT_EQ(EscapePDFString("\x01\xff"), "\x01\xff");
}

TEST(LiteralStrings, EscapeThenUnescapeIsIdentity) {
  std::mt19937 rng(7);
  std::string all;
  for (int c = 0; c < 256; ++c) all += char(c);
  EXPECT_EQ(UnescapePDFString(EscapePDFString(all)), all);
  for (int round = 0; round < 200; ++round) {
    std::string s(rng() % 40, '\0');
    for (char& ch : s) ch = static_cast<char>(rng() % 256);
    EXPECT_EQ(UnescapePDFString(EscapePDFString(s)), s);
  }
}

TEST(Names, DecodeTable) {
  EXPECT_EQ(DecodePDFName("A#20B"), "A B");
  EXPECT_EQ(DecodePDFName("A#zzB"), "AB");
  EXPECT_EQ(DecodePDFName("A#4"), "A");
  EXPECT_EQ(DecodePDFName("A#"), "A");
  EXPECT_EQ(DecodePDFName("#2f#2F"), "//");
  EXPECT_EQ(DecodePDFName("A#4gB"), "AB");
}

TEST(Names, EncodeEscapesDelimitersAndOutOfRangeBytes) {
  EXPECT_EQ(EncodePDFName("A B/#%()[]{}<>"), "A#20B#2F#23#25#28#29#5B#5D#7B#7D#3C#3E");
  EXPECT_EQ(EncodePDFName(std::string("\0\x7f\xe9!~", 5)), "#00#7F#E9!~");
  std::string all;
  for (int c = 0; c < 256; ++c) all += char(c);
  EXPECT_EQ(DecodePDFName(EncodePDFName(all)), all);
}

TEST(TextStrings, ByteOrderMarks) {
  EXPECT_EQ(PDFTextStringToUnicode("\xfe\xff\x00\x41\x00\x42"s), u"AB");
  EXPECT_EQ(PDFTextStringToUnicode("\xfe\xff\x00\x41\x00"s), u"A");
  EXPECT_EQ(PDFTextStringToUnicode("\xff\xfe\x41\x00"s), u"A");
  EXPECT_EQ(PDFTextStringToUnicode("\xfe\xff\xd8\x3d\xde\x00"s), u"\U0001F600");
  EXPECT_EQ(PDFTextStringToUnicode("\xfe\xff"s), u"");
  // Without a mark: the ANSI code page (Windows-1252).
  EXPECT_EQ(PDFTextStringToUnicode("A\x80\xe9"), u"A\u20ac\u00e9");
  EXPECT_EQ(PDFTextStringToUnicode("\xfe"), u"\u00fe");
}

TEST(InlineImages, ExpandAbbreviations) {
  struct Case { const char* in; const char* out; };
  for (auto c : {Case{"/Fl", "/FlateDecode"}, {"Fl", "FlateDecode"}, {"fl", "fl"}, {"G", "DeviceGray"},
                 {"/RGB", "/DeviceRGB"}, {"CMYK", "DeviceCMYK"}, {"I", "Indexed"}, {"AHx", "ASCIIHexDecode"},
                 {"A85", "ASCII85Decode"}, {"LZW", "LZWDecode"}, {"RL", "RunLengthDecode"},
                 {"CCF", "CCITTFaxDecode"}, {"/JPEGDecode", "/DCTDecode"}, {"DCT", "DCTDecode"},
                 {"/", "/"}, {"", ""}, {"DeviceGray", "DeviceGray"}, {"//Fl", "//Fl"}})
    EXPECT_EQ(ExpandInlineImageName(c.in), c.out) << c.in;
}
