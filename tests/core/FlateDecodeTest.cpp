#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "core/ZLibEx.h"
#include "core/uCompression.h"
#include "support/MessageCapture.h"
#include "support/ZlibCompress.h"

using namespace vx;

namespace {

using vxtest::ZlibCompress;

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = char(rng());
  return s;
}

std::string Text(size_t n) {
  std::string s;
  while (s.size() < n) s += "BT /F1 12 Tf 72 712 Td (Hello, world) Tj ET q 1 0 0 1 0 0 cm Q\n";
  s.resize(n);
  return s;
}

}  // namespace

TEST(Inflate, RoundTripsAtEveryLevelAndSize) {
  struct Case { const char* what; std::string data; };
  const Case cases[] = {{"one byte", "x"},
                        {"text", Text(100000)},
                        {"random", RandomBytes(300000, 1)},
                        {"zeros 8 MiB (ratio ~1000)", std::string(8 << 20, '\0')}};
  for (const auto& c : cases)
    for (int level : {0, 1, 9}) {
      const std::string z = ZlibCompress(c.data, level);
      const std::string got = InflateString(z);
      EXPECT_EQ(got.size(), c.data.size()) << c.what << " level " << level;
      EXPECT_TRUE(got == c.data) << c.what << " level " << level;
    }
}

TEST(Inflate, DamagedDataYieldsWhatDecodedWithoutRaising) {
  vxtest::MessageCapture cap;
  const std::string data = Text(200000);
  const std::string z = ZlibCompress(data, 9);

  // Cut in the middle: a non-empty prefix of the data.
  const std::string half = InflateString(z.substr(0, z.size() / 2));
  EXPECT_GT(half.size(), 0u);
  EXPECT_LT(half.size(), data.size());
  EXPECT_EQ(half, data.substr(0, half.size()));

  // A damaged checksum: every byte was decoded before the check failed.
  std::string badSum = z;
  badSum.back() = char(badSum.back() ^ 0x55);
  EXPECT_TRUE(InflateString(badSum) == data);

  // Trailing bytes after the end of the stream are ignored.
  EXPECT_TRUE(InflateString(z + "garbage after the end") == data);

  // Corrupt bytes inside: no exception, and never more than the data.
  std::string corrupt = z;
  for (size_t i = z.size() / 3; i < z.size() / 3 + 16; ++i) corrupt[i] = char(0xFF);
  EXPECT_NO_THROW(EXPECT_LE(InflateString(corrupt).size(), data.size()));

  EXPECT_TRUE(cap.Texts().empty()) << "damaged Flate data is not reported";
}

TEST(Inflate, NonZlibInputGivesEmpty) {
  const std::string raw = ZlibCompress("some data");
  struct Case { const char* what; std::string in; };
  const Case cases[] = {{"empty", ""},
                        {"random", RandomBytes(5000, 7)},
                        {"raw deflate without the zlib header", raw.substr(2)},
                        {"the header alone", raw.substr(0, 2)},
                        {"text", "stream of plain text"}};
  for (const auto& c : cases) EXPECT_EQ(InflateString(c.in), "") << c.what;
}

TEST(Inflate, OutputStopsAtTheLimitAndIsReported) {
  const std::string data(4 << 20, 'A');
  const std::string z = ZlibCompress(data, 9);
  {
    vxtest::MessageCapture cap;
    const std::string got = InflateString(z, 1 << 20);
    EXPECT_EQ(got.size(), size_t(1) << 20);
    EXPECT_EQ(got, data.substr(0, got.size()));
    ASSERT_EQ(cap.Utf8().size(), 1u);
    EXPECT_EQ(cap.Utf8()[0], "InflateBuffer: decoded data exceeds the limit of 1048576 bytes; the rest is dropped.");
  }
  {
    // Exactly at the limit is not over it.
    vxtest::MessageCapture cap;
    EXPECT_EQ(InflateBuffer(z, 0, data.size()).size(), data.size());
    EXPECT_TRUE(cap.Texts().empty());
  }
}

TEST(Inflate, EstimateIsTrustedOnlyAsFarAsTheData) {
  const std::string data = Text(5000);
  const std::string z = ZlibCompress(data);
  // An absurd estimate must not turn into an allocation (which would fail and lose the data).
  for (size_t estimate : {size_t(1), data.size(), size_t(1) << 40, SIZE_MAX})
    EXPECT_TRUE(InflateBuffer(z, estimate) == data) << estimate;
}

TEST(DecodeFlate, UndoesThePredictorAfterInflating) {
  // Two PNG rows of 4 bytes tagged Up and Sub.
  const std::string filtered("\x02\x01\x02\x03\x04" "\x01\x05\x01\x01\x01", 10);
  TFlateDecodeParameters p;
  EXPECT_EQ(p.Predictor, 1);
  EXPECT_EQ(p.Colors, 1);
  EXPECT_EQ(p.BitsPerComponent, 8);
  EXPECT_EQ(p.Columns, 1);
  EXPECT_EQ(DecodeFlate(ZlibCompress(filtered), p), filtered);  // Predictor 1: inflate only
  p.Predictor = 12;
  p.Columns = 4;
  EXPECT_EQ(DecodeFlate(ZlibCompress(filtered), p), std::string("\x01\x02\x03\x04\x05\x06\x07\x08"));
}
