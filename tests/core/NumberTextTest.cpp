#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/uGlobals.h"

using namespace vx;

namespace {

struct FloatCase {
  const char* text;
  bool ok;
  float value;
};

const FloatCase kFloatCases[] = {
    {"1.5", true, 1.5f},     {"1,5", false, 0},      {"+5", true, 5},       {"-.5", true, -0.5f},
    {"5.", true, 5},         {".", false, 0},        {"", false, 0},        {"-", false, 0},
    {"1e3", true, 1000},     {"1E-2", true, 0.01f},  {"2.5e+1", true, 25},  {"1e", false, 0},
    {" 2 ", true, 2},        {"\t2", false, 0},      {"inf", false, 0},     {"nan", false, 0},
    {"0x10", false, 0},      {"1 2", false, 0},      {"1e39", false, 0},    {"-1e39", false, 0},
    {"1e-50", true, 0},      {"3.4e38", true, 3.4e38f}, {"000012", true, 12}, {"1.5.2", false, 0},
    {"99999999999999999999999999999999999999999999", false, 0},
    {"0.000000000000000000000000000000000000000000000000001", true, 0},
};

void CheckFloatCases() {
  for (const auto& c : kFloatCases) {
    float v = -123;
    EXPECT_EQ(PDFTryStrToFloat(c.text, v), c.ok) << c.text;
    if (c.ok) EXPECT_FLOAT_EQ(v, c.value) << c.text;
    else EXPECT_EQ(v, -123) << c.text << " must leave the value untouched";
    EXPECT_FLOAT_EQ(PDFStrToFloat(c.text), c.ok ? c.value : 0.0f) << c.text;
  }
}

struct FormatCase {
  double value;
  const char* text;
};

const FormatCase kFormatCases[] = {
    {612, "612"},
    {double(0.1f), "0.100000001490116"},
    {-2.5, "-2.5"},
    {0, "0"},
    {-0.0, "0"},
    {0.00001, "0.00001"},
    {0.000001, "1E-6"},
    {123456789012345.0, "123456789012345"},
    {1234567890123456.0, "1.23456789012346E15"},
    {1e20, "1E20"},
    {double(1.1f), "1.10000002384186"},
    {99999.99999999999, "100000"},
    {std::numeric_limits<double>::quiet_NaN(), "0"},
    {std::numeric_limits<double>::infinity(), "0"},
};

void CheckFormatCases() {
  for (const auto& c : kFormatCases) EXPECT_EQ(PDFFloatToStr(c.value), c.text) << c.text;
  EXPECT_EQ(PDFFloatToStrF(1.5, 6), "1.500000");
  EXPECT_EQ(PDFFloatToStrF(-0.0000001, 6), "0.000000");
  EXPECT_EQ(PDFFloatToStrF(-12.25, 1), "-12.2");  // correctly rounded binary value, ties to even
  EXPECT_EQ(PDFFloatToShortStr(0.1f), "0.1");
  EXPECT_EQ(PDFFloatToShortStr(-0.0f), "0");
  EXPECT_EQ(PDFStrToFloat(PDFFloatToShortStr(1e20f)), 1e20f);
}

// Runs a body under a locale with a decimal comma, restoring the previous locale.
class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* cur = std::setlocale(LC_ALL, nullptr);
    saved_ = cur ? cur : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    ASSERT_STREQ(buf, "1,5") << "the locale must really use a decimal comma";
  }
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }
  std::string saved_;
};

}  // namespace

TEST(NumberText, ParseTable) { CheckFloatCases(); }

TEST(NumberText, SubnormalsAreNumbers) {
  float v = 0;
  ASSERT_TRUE(PDFTryStrToFloat("1e-40", v));
  EXPECT_GT(v, 0.0f);
  EXPECT_LT(v, std::numeric_limits<float>::min());
}

TEST(NumberText, FormatTable) { CheckFormatCases(); }

TEST(NumberText, FormatRoundTripsThroughParse) {
  for (float f : {0.1f, 612.0f, -3.75f, 1e-3f, 12345.678f, 7e-5f})
    EXPECT_EQ(PDFStrToFloat(PDFFloatToStr(f)), f) << f;
}

TEST(NumberText, StrToIntReadsLeadingInteger) {
  struct Case { const char* text; int32_t value; };
  for (auto c : {Case{"12.5", 12}, {"7 0 R", 7}, {"-3x", -3}, {"+4", 4}, {"x1", 0}, {"", 0},
                 {"-", 0}, {" 5", 0}, {"99999999999", INT32_MAX}, {"-99999999999999999999", INT32_MIN}})
    EXPECT_EQ(PDFStrToInt(c.text), c.value) << c.text;
}

TEST(NumberText, IntToStr10AndBytes) {
  EXPECT_EQ(IntToStr10(123), "0000000123");
  EXPECT_EQ(IntToStr10(0), "0000000000");
  EXPECT_EQ(IntToStr10(12345678901), "12345678901");
  EXPECT_EQ(IntToStr10(-5), "-0000000005");
  unsigned char b[4];
  IntToBytesBE(0x01020304u, b);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[3], 4);
}

TEST_F(CommaLocale, ParseIgnoresLocale) { CheckFloatCases(); }
TEST_F(CommaLocale, FormatIgnoresLocale) { CheckFormatCases(); }

// Plain decimals take a shortcut; it must give the correctly rounded float, as from_chars does.
TEST(NumberText, PlainDecimalsRoundExactlyLikeFromChars) {
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int k = 0; k < 200000; ++k) {
    uint32_t m = next() % 16777217u;
    int frac = static_cast<int>(next() % 11);
    std::string digits = std::to_string(m);
    if (static_cast<int>(digits.size()) <= frac) digits.insert(0, frac - digits.size() + 1, '0');
    std::string text = digits.substr(0, digits.size() - frac);
    if (frac) text += "." + digits.substr(digits.size() - frac);
    if (next() & 1) text = "-" + text;
    float expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    float got = 1;
    ASSERT_TRUE(vx::PDFTryStrToFloat(text, got)) << text;
    ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text;
  }
}
