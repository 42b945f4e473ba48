#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "core/BitmapRowHelpers.h"
#include "core/uCompression.h"
#include "support/MessageCapture.h"

using namespace vx;

namespace {

using Bytes = std::vector<uint8_t>;

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// PNG filtering of whole rows as an encoder does it, with a fixed tag for each row.
// Bpp is the byte distance to the left neighbour (PNG: bytes per pixel, at least 1).
std::string PngFilter(const std::string& raw, size_t rowLen, size_t bpp, const std::vector<int>& tags) {
  std::string out;
  const size_t rows = raw.size() / rowLen;
  for (size_t r = 0; r < rows; ++r) {
    const int tag = tags[r % tags.size()];
    out += char(tag);
    for (size_t j = 0; j < rowLen; ++j) {
      auto at = [&](size_t row, size_t col) { return uint8_t(raw[row * rowLen + col]); };
      const int x = at(r, j);
      const int a = j >= bpp ? at(r, j - bpp) : 0;
      const int b = r > 0 ? at(r - 1, j) : 0;
      const int c = r > 0 && j >= bpp ? at(r - 1, j - bpp) : 0;
      int pred = 0;
      switch (tag) {
        case 1: pred = a; break;
        case 2: pred = b; break;
        case 3: pred = (a + b) / 2; break;
        case 4: {
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
      }
      out += char(uint8_t(x - pred));
    }
  }
  return out;
}

std::string Random(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = char(rng() % 7 == 0 ? rng() : 100 + rng() % 20);  // smooth-ish samples
  return s;
}

}  // namespace

TEST(BitmapRowHelpers, RowSizesAndPaeth) {
  EXPECT_EQ(GetBytesPerLine(10, 1, 1), 2);
  EXPECT_EQ(GetBytesPerLine(3, 3, 4), 5);
  EXPECT_EQ(GetBytesPerLine(7, 3, 8), 21);
  EXPECT_EQ(GetBytesPerLine(5, 2, 16), 20);
  EXPECT_EQ(GetBytesPerLine(9, 1, 12), 9);
  EXPECT_EQ(GetBytesPerLine(INT_MAX, INT_MAX, 16), 2 * int64_t(INT_MAX) * INT_MAX);
  EXPECT_EQ(PaethPredictor(10, 20, 15), 15);
  EXPECT_EQ(PaethPredictor(10, 20, 10), 20);  // p = 20
  EXPECT_EQ(PaethPredictor(10, 10, 10), 10);  // all tie: left
  EXPECT_EQ(PaethPredictor(0, 255, 255), 0);
}

TEST(TiffPredictor, AddsTheSameComponentOfThePreviousPixel) {
  struct Case { const char* what; int columns, colors; Bytes in, out; };
  const Case cases[] = {
      {"3 colours", 2, 3, {10, 20, 30, 1, 2, 3}, {10, 20, 30, 11, 22, 33}},
      {"gray, rows restart", 3, 1, {5, 1, 1, 7, 1, 255}, {5, 6, 7, 7, 8, 7}},
      {"CMYK wraps", 2, 4, {250, 0, 0, 0, 10, 1, 2, 3}, {250, 0, 0, 0, 4, 1, 2, 3}},
      {"bytes after the last row kept", 2, 1, {1, 1, 2, 2, 9}, {1, 2, 2, 4, 9}},
      {"shorter than a row", 4, 1, {1, 1}, {1, 1}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PredictorProcess(Str(c.in), c.columns, 2, 8, c.colors), Str(c.out)) << c.what;
}

TEST(PngPredictor, SpecVectorsAndTags) {
  EXPECT_EQ(PredictorProcess(Str({2, 1, 1, 1, 2, 1, 1, 1}), 3, 12, 8, 1), Str({1, 1, 1, 2, 2, 2}));
  // First row: Up sees zeros, Paeth is Sub, Average halves the left byte.
  EXPECT_EQ(PredictorProcess(Str({2, 5, 6}), 2, 10, 8, 1), Str({5, 6}));
  EXPECT_EQ(PredictorProcess(Str({4, 5, 6}), 2, 10, 8, 1), Str({5, 11}));
  EXPECT_EQ(PredictorProcess(Str({3, 8, 6}), 2, 10, 8, 1), Str({8, 10}));
  // An unknown tag leaves the row as stored; a partial last row is dropped.
  EXPECT_EQ(PredictorProcess(Str({9, 5, 6, 0, 1}), 2, 15, 8, 1), Str({5, 6}));
}

TEST(PngPredictor, UndoesEveryTagForEveryLayout) {
  struct Layout { int columns, colors, bits; };
  const Layout layouts[] = {{7, 1, 8}, {5, 3, 8}, {3, 4, 8}, {1, 2, 8},
                            {13, 1, 1}, {8, 1, 1}, {3, 3, 1}, {40, 1, 1},
                            {9, 1, 4}, {5, 3, 4}, {7, 1, 2}, {6, 1, 16}, {4, 3, 16}, {2, 4, 16}};
  const std::vector<std::vector<int>> tagSets = {{0}, {1}, {2}, {3}, {4}, {0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}};
  unsigned seed = 1;
  for (const auto& l : layouts) {
    const size_t rowLen = size_t(GetBytesPerLine(l.columns, l.colors, l.bits));
    const size_t bpp = std::max<size_t>(1, size_t(l.colors * l.bits + 7) / 8);
    for (const auto& tags : tagSets) {
      const std::string raw = Random(rowLen * 11, seed++);
      const std::string stored = PngFilter(raw, rowLen, bpp, tags);
      EXPECT_EQ(PredictorProcess(stored, l.columns, 14, l.bits, l.colors), raw)
          << l.columns << "x" << l.colors << "@" << l.bits << " first tag " << tags[0];
    }
  }
}

TEST(PngPredictor, OneBitRowLengthIsComputed) {
  vxtest::MessageCapture cap;
  // 8 columns: 1 data byte a row (a trial search for a divisor would settle on 1-byte rows).
  EXPECT_EQ(PredictorProcess(Str({0, 0xAA, 0, 0x55}), 8, 10, 1, 1), Str({0xAA, 0x55}));
  // 16 columns, Up on the second row.
  EXPECT_EQ(PredictorProcess(Str({0, 0xF0, 0x0F, 2, 0x0F, 0xF0}), 16, 10, 1, 1), Str({0xF0, 0x0F, 0xFF, 0xFF}));
  // A fax-size row against data shorter than one row: nothing, at once.
  EXPECT_EQ(PredictorProcess(std::string(10, '\0'), 1728, 10, 1, 1), "");
  // 1728 columns, 216 rows of 217 bytes.
  const std::string raw = Random(216 * 216, 3);
  EXPECT_EQ(PredictorProcess(PngFilter(raw, 216, 1, {0, 1, 2, 3, 4}), 1728, 15, 1, 1), raw);
  EXPECT_TRUE(cap.Texts().empty());
}

TEST(PngPredictor, HugeRowsDoNotOverflow) {
  EXPECT_EQ(PredictorProcess(std::string(100, '\x01'), INT_MAX, 12, 8, INT_MAX), "");
  EXPECT_EQ(PredictorProcess(std::string(100, '\x01'), INT_MAX, 2, 8, 4), std::string(100, '\x01'));
}

TEST(PredictorProcess, UnhandledConfigurationsAreReportedAndPassThrough) {
  struct Case { int predictor, columns, bits, colors; const char* message; };
  const Case cases[] = {
      {2, 1, 16, 1, "PredictorProcess: Unhandled configuration. Predictor: 2, Columns: 1, BitsPerComponent: 16, Colors: 1"},
      {2, 4, 8, 2, "PredictorProcess: Unhandled configuration. Predictor: 2, Columns: 4, BitsPerComponent: 8, Colors: 2"},
      {3, 4, 8, 1, "PredictorProcess: Unhandled configuration. Predictor: 3, Columns: 4, BitsPerComponent: 8, Colors: 1"},
      {12, 4, 12, 1, "PredictorProcess: Unhandled configuration. Predictor: 12, Columns: 4, BitsPerComponent: 12, Colors: 1"},
      {12, 4, 3, 1, "PredictorProcess: Unhandled configuration. Predictor: 12, Columns: 4, BitsPerComponent: 3, Colors: 1"},
      {12, 0, 8, 1, "PredictorProcess: Unhandled configuration. Predictor: 12, Columns: 0, BitsPerComponent: 8, Colors: 1"},
      {10, 8, 1, 0, "PredictorProcess: Unhandled configuration. Predictor: 10, Columns: 8, BitsPerComponent: 1, Colors: 0"},
      {2, -3, 8, 1, "PredictorProcess: Unhandled configuration. Predictor: 2, Columns: -3, BitsPerComponent: 8, Colors: 1"},
      {0, 1, 8, 1, "PredictorProcess: Unhandled configuration. Predictor: 0, Columns: 1, BitsPerComponent: 8, Colors: 1"},
  };
  const std::string data("\x02\x01\x02\x03\x04\x05\x06\x07", 8);
  for (const auto& c : cases) {
    vxtest::MessageCapture cap;
    EXPECT_EQ(PredictorProcess(data, c.columns, c.predictor, c.bits, c.colors), data) << c.message;
    ASSERT_EQ(cap.Utf8().size(), 1u) << c.message;
    EXPECT_EQ(cap.Utf8()[0], c.message);
  }
}
