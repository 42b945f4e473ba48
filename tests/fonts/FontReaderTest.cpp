// Big-endian reads of font data.
#include <gtest/gtest.h>

#include "fonts/uFontType2.h"
#include "support/MessageCapture.h"

using namespace vx;

TEST(FontReader, BigEndianValues) {
  // The length is given because the data contains zero bytes, at which a plain C string would end.
  TFontReader r(std::string_view("\x12\x34\xFF\xFE\x80\x00\x00\x01\xFF", 9));
  EXPECT_EQ(r.ReadUShort(), 0x1234);
  EXPECT_EQ(r.ReadShort(), -2);
  EXPECT_EQ(r.ReadULong(), 0x80000001u);
  EXPECT_EQ(r.ReadChar(), -1);
  EXPECT_EQ(r.Remaining(), 0);
}

TEST(FontReader, F2Dot14AndFixed) {
  // The value is a signed 16-bit integer divided by 16384: hex 7000 is 28672, which gives 1.75.
  const std::pair<const char*, double> cases[] = {
      {"\x70\x00", 1.75}, {"\xC0\x00", -1.0}, {"\x80\x00", -2.0}, {"\x40\x00", 1.0}, {"\xF0\x00", -0.25}};
  for (const auto& [bytes, value] : cases) {
    TFontReader r(std::string_view(bytes, 2));
    EXPECT_DOUBLE_EQ(r.ReadF2Dot14(), value);
  }
  TFontReader f(std::string_view("\x00\x01\x80\x00", 4));
  EXPECT_FLOAT_EQ(f.ReadFixed(), 1.5f);
}

TEST(FontReader, ShortReadsYieldZeroLeaveThePositionAndReportOnce) {
  vxtest::MessageCapture messages;
  TFontReader r(std::string_view("\x01\x02\x03", 3));
  EXPECT_EQ(r.ReadULong(), 0u);
  EXPECT_EQ(r.Position(), 0);
  // The failed four-byte read consumed nothing, so the same bytes are still there for smaller
  // reads.
  EXPECT_EQ(r.ReadUShort(), 0x0102);
  EXPECT_EQ(r.ReadUShort(), 0);
  EXPECT_EQ(r.ReadByte(), 3);
  EXPECT_EQ(r.ReadByte(), 0);
  // Three reads fell short, yet just the first is reported. The text is compared exactly as the
  // reader spells it.
  ASSERT_EQ(messages.Utf8().size(), 1u);
  EXPECT_EQ(messages.Utf8()[0], "TFontReaser.ReadULong error. No enought Stream Data.");
}

TEST(FontReader, LengthPrefixedStringsAndTagsRaiseWhenTheDataRunsOut) {
  TFontReader r(std::string_view("\x03" "abc\x05" "de", 7));
  std::string s;
  r.Read(s);
  EXPECT_EQ(s, "abc");
  // The length byte promises five characters and two are left.
  EXPECT_THROW(r.Read(s), EReadError);
  TFontReader t(std::string_view("tr", 2));
  TFontTag tag;
  EXPECT_THROW(t.Read(tag), EReadError);
}
