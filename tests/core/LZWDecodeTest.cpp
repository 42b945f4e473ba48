#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/uCompression.h"
#include "support/LzwEncoder.h"
#include "support/MessageCapture.h"

using namespace vx;
using vxtest::LzwCodeWriter;
using vxtest::LzwEncode;

namespace {

std::string Decode(const std::string& in, bool early, size_t maxOutput = kMaxDecodedStreamSize) {
  TLZWDecoder d;
  const TLZWDecodeParameters p;
  return early ? d.DecompressEarly(in, p, maxOutput) : d.DecompressNotEarly(in, p, maxOutput);
}

// Codes packed at a fixed width, the last byte padded with zero bits.
std::string Fixed(const std::vector<int>& codes, int width = 9) {
  LzwCodeWriter w(true);
  for (int c : codes) w.Bits(uint32_t(c), width);
  return w.Finish();
}

struct Sample {
  const char* what;
  std::string data;
};

std::vector<Sample> Samples() {
  std::mt19937 rng(42);
  std::string random(30000, '\0');
  for (auto& c : random) c = char(rng());
  std::string text;
  while (text.size() < 400000) text += "0 0 1 rg 10 10 m 200 " + std::to_string(rng() % 1000) + " l S\n";
  std::string few;
  for (int i = 0; i < 200000; ++i) few += char('a' + rng() % 3);
  return {{"empty", ""},
          {"one byte", "Q"},
          {"random (every width, several clears)", random},
          {"content-like text", text},
          {"three letters (long strings)", few},
          {"zeros (each code the one not yet defined)", std::string(100000, '\0')}};
}

}  // namespace

TEST(LZW, KnownCodes) {
  for (bool early : {true, false}) {
    EXPECT_EQ(Decode(Fixed({256, 65, 66, 258, 257}), early), "ABAB");
    EXPECT_EQ(Decode(Fixed({65, 66, 258, 257}), early), "ABAB") << "no leading clear";
    EXPECT_EQ(Decode(Fixed({65, 258, 257}), early), "AAA") << "the code not yet defined";
    EXPECT_EQ(Decode(Fixed({257, 65}), early), "") << "end of data first";
    EXPECT_EQ(Decode("", early), "");
    // A clear in mid-stream forgets the strings and returns to 9 bits.
    EXPECT_EQ(Decode(Fixed({256, 65, 66, 258, 256, 67, 68, 258, 257}), early), "ABABCDCD");
  }
}

TEST(LZW, RoundTripsInBothModes) {
  for (const auto& s : Samples())
    for (bool early : {true, false})
      for (int maxEntry : {4093, 600}) {
        const std::string enc = LzwEncode(s.data, early, maxEntry);
        const std::string dec = Decode(enc, early);
        EXPECT_EQ(dec.size(), s.data.size()) << s.what << " early " << early << " clear at " << maxEntry;
        EXPECT_TRUE(dec == s.data) << s.what << " early " << early << " clear at " << maxEntry;
      }
}

TEST(LZW, WidthGrowsAfterEntry510WithEarlyChangeAnd511Without) {
  // Codes 1 to 254 store entries up to 510; code 255 is then 10 bits wide only with early change.
  for (bool early : {true, false}) {
    LzwCodeWriter w(early);
    w.Bits(256, 9);
    std::string expected;
    for (int i = 0; i < 254; ++i) {
      w.Bits(uint32_t('a' + i % 26), 9);
      expected += char('a' + i % 26);
    }
    w.Bits('Z', early ? 10 : 9);
    w.Bits('Y', 10);  // without early change, reading 'Z' stored entry 511
    w.Bits(257, 10);
    EXPECT_EQ(Decode(w.Finish(), early), expected + "ZY") << "early " << early;
  }
  // The other mode reads the same bits differently.
  const std::string sample = Samples()[2].data;
  EXPECT_NE(Decode(LzwEncode(sample, true), false), sample);
  EXPECT_NE(Decode(LzwEncode(sample, false), true), sample);
}

TEST(LZW, StrayAndTruncatedInput) {
  for (bool early : {true, false}) {
    // Codes with no string before them write nothing.
    EXPECT_EQ(Decode(Fixed({300, 259}), early), "");
    EXPECT_EQ(Decode(Fixed({256, 300, 259, 257}), early), "");
    EXPECT_EQ(Decode(Fixed({256, 65, 256, 300, 66, 257}), early), "AB");
    EXPECT_EQ(Decode(Fixed({300, 65, 258, 257}), early), "AA") << "the stray code defines nothing";
    // No end-of-data code: the zero padding of the last byte is not a code.
    EXPECT_EQ(Decode(Fixed({65, 66}), early), "AB");
    EXPECT_EQ(Decode(Fixed({65}), early), "A");
    // Cut anywhere: a prefix of the data, nothing invented.
    const std::string data = Samples()[3].data.substr(0, 50000);
    const std::string enc = LzwEncode(data, early);
    for (size_t cut : {size_t(1), size_t(2), enc.size() / 3, enc.size() / 2 + 1, enc.size() - 3}) {
      const std::string dec = Decode(enc.substr(0, cut), early);
      EXPECT_LT(dec.size(), data.size()) << cut;
      EXPECT_EQ(dec, data.substr(0, dec.size())) << cut;
    }
  }
}

TEST(LZW, FullDictionaryReplacesTheLastSlot) {
  // Codes 2 to 3839 fill the slots 258 to 4095; the dictionary then stays full and 4095
  // (never below the next slot) is always the previous string and its first byte.
  LzwCodeWriter w(true);
  w.Put(256);
  for (int i = 0; i < 3839; ++i) w.Put('a');
  ASSERT_EQ(w.Width(), 12);
  w.Put(4095);  // "aa"
  w.Put(4095);  // "aaa"
  w.Put('b');
  w.Put(257);
  EXPECT_EQ(Decode(w.Finish(), true), std::string(3839 + 2 + 3, 'a') + "b");
}

TEST(LZW, OutputStopsAtTheLimitAndIsReported) {
  // Each 4095 in a full dictionary is one byte longer than the last: output grows quadratically.
  LzwCodeWriter w(true);
  w.Put(256);
  for (int i = 0; i < 3839; ++i) w.Put('a');
  for (int i = 0; i < 20000; ++i) w.Put(4095);
  w.Put(257);
  vxtest::MessageCapture cap;
  const std::string out = Decode(w.Finish(), true, 1 << 20);
  EXPECT_LE(out.size(), size_t(1) << 20);
  EXPECT_GT(out.size(), (size_t(1) << 20) - 20000);
  EXPECT_EQ(out.find_first_not_of('a'), std::string::npos);
  ASSERT_EQ(cap.Utf8().size(), 1u);
  EXPECT_EQ(cap.Utf8()[0], "TLZWDecoder: decoded data exceeds the limit of 1048576 bytes; the rest is dropped.");
}

TEST(LZW, AppliesThePredictorAndReusesTheDecoder) {
  const std::string stored("\x02\x01\x02\x03" "\x02\x01\x01\x01", 8);
  TLZWDecodeParameters p;
  EXPECT_EQ(p.EarlyChange, 1);
  p.Predictor = 12;
  p.Columns = 3;
  TLZWDecoder d;
  EXPECT_EQ(d.DecompressEarly(LzwEncode(stored, true), p), std::string("\x01\x02\x03\x02\x03\x04"));
  EXPECT_EQ(d.DecompressNotEarly(LzwEncode(stored, false), p), std::string("\x01\x02\x03\x02\x03\x04"));
  // A stray first code on a reused decoder still finds no string from the earlier call.
  EXPECT_EQ(d.DecompressEarly(Fixed({300, 65, 257}), TLZWDecodeParameters{}), "A");
}
