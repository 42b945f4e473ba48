#include <gtest/gtest.h>

#include <string>

#include "core/uCompression.h"

using namespace vx;

TEST(RunLength, DecodesRunsAndStopsAtEndOfData) {
  using S = std::string;
  struct Case { const char* what; S in; S out; };
  const Case cases[] = {
      {"literal, repeat, end", S("\x02" "abc" "\xFE" "x" "\x80" "z"), "abcxxx"},
      {"empty", "", ""},
      {"end first", S("\x80\x00" "a", 3), ""},
      {"no end-of-data byte", S("\x00" "a" "\xFF" "b", 4), "abb"},
      {"longest repeat", S("\x81" "z"), S(128, 'z')},
      {"longest literal", S(1, '\x7F') + S(128, 'q') + "\x80", S(128, 'q')},
      {"literal cut by the end", S("\x05" "ab"), "ab"},
      {"repeat without its byte", S("\x00" "a" "\xFD", 3), "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeRunLength(c.in), c.out) << c.what;
}

TEST(RunLength, LongOutput) {
  std::string in;
  for (int i = 0; i < 40000; ++i) in += "\x81" + std::string(1, char('a' + i % 26));
  const std::string out = DecodeRunLength(in);
  ASSERT_EQ(out.size(), 40000u * 128);
  EXPECT_EQ(out[128 * 39999], char('a' + 39999 % 26));
}
