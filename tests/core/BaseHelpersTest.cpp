#include <gtest/gtest.h>

#include "core/AnsiStr.h"
#include "core/CodePage.h"
#include "core/Numbers.h"
#include "core/uGlobals.h"
#include "support/MessageCapture.h"

using namespace vx;

TEST(Numbers, RoundHalfToEvenAndClamp) {
  struct Case { double in; int32_t out; };
  for (auto c : {Case{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.49, 0}, {1e20, INT32_MAX}, {-1e20, INT32_MIN},
                 {NAN, 0}, {INFINITY, INT32_MAX}})
    EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
  EXPECT_EQ(TruncToInt(-2.7), -2);
}

TEST(AnsiStr, CopyClampsAndPosCountsFromOne) {
  EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
  EXPECT_EQ(Copy("abcdef", 0, 2), "ab");
  EXPECT_EQ(Copy("abcdef", 5, 100), "ef");
  EXPECT_EQ(Copy("abcdef", 7, 1), "");
  EXPECT_EQ(Copy("abcdef", 2, -1), "");
  EXPECT_EQ(Pos("cd", "abcdcd"), 3);
  EXPECT_EQ(Pos("cd", "abcdcd", 4), 5);
  EXPECT_EQ(Pos("x", "abc"), 0);
}

TEST(CodePage, Windows1252BothWays) {
  EXPECT_EQ(AnsiToUtf16("\x80\x81\xe9"), u"\u20ac\u0081\u00e9");
  std::string out;
  EXPECT_TRUE(Utf16ToAnsi(u"\u20ac\u00e9A", out));
  EXPECT_EQ(out, "\x80\xe9" "A");
  EXPECT_FALSE(Utf16ToAnsi(u"\u0416", out));
}

TEST(ErrorReporter, ReportsThroughHookWithCaption) {
  vxtest::MessageCapture cap;
  ShowError(std::string_view("Bad \x80"));
  ASSERT_EQ(cap.Texts().size(), 1u);
  EXPECT_EQ(cap.Texts()[0], u"Bad \u20ac");
  EXPECT_EQ(cap.Captions()[0], u"vexlarion error");
}
