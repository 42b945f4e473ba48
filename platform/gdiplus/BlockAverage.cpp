#include "platform/gdiplus/BlockAverage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/gdiplus/PixelConvert.h"

namespace vx::gdip {
namespace {

// Each byte of a 1 bpp row as its eight pixels, one byte (0 or 1) each.
struct TBitBytes {
  uint8_t bytes[256][8];
  TBitBytes() {
    for (int v = 0; v < 256; ++v)
      for (int i = 0; i < 8; ++i) bytes[v][i] = uint8_t((v >> (7 - i)) & 1);
  }
};

void UnpackBits(const uint8_t* row, int32_t n, uint8_t* out) {
  static const TBitBytes table;
  int32_t x = 0;
  for (; x + 8 <= n; x += 8) std::memcpy(out + x, table.bytes[row[x >> 3]], 8);
  if (x < n) std::memcpy(out + x, table.bytes[row[x >> 3]], size_t(n - x));
}

void AddPixel(uint32_t* s, uint32_t p) {
  s[0] += p & 0xFF;
  s[1] += (p >> 8) & 0xFF;
  s[2] += (p >> 16) & 0xFF;
  s[3] += p >> 24;
}

// The rounded mean of channel sums over n pixels, packed. n is at most 128 x 128 and each sum
// at most 255 n, so the product with the reciprocal scaled by 2^40 floors exactly.
uint32_t Mean(const uint32_t* s, uint32_t n) {
  const uint64_t m = ((uint64_t(1) << 40) + n - 1) / n;
  uint32_t p = 0;
  for (int k = 3; k >= 0; --k) p = p << 8 | uint32_t((uint64_t(s[k] + n / 2) * m) >> 40);
  return p;
}

// Channel sums of n bilevel pixels of which `ones` are set.
std::array<uint32_t, 4> BilevelSums(const uint32_t* table, uint32_t ones, uint32_t n) {
  std::array<uint32_t, 4> r;
  for (int k = 0; k < 4; ++k) r[k] = ones * ((table[1] >> (8 * k)) & 0xFF) + (n - ones) * ((table[0] >> (8 * k)) & 0xFF);
  return r;
}

}  // namespace

bool AverageBlocks(const Bitmap& bmp, int32_t rx, int32_t ry, uint32_t* out) {
  const int32_t w = int32_t(bmp.GetWidth()), h = int32_t(bmp.GetHeight());
  const int32_t nw = (w + rx - 1) / rx, nh = (h + ry - 1) / ry;
  const PixelFormat format = bmp.GetPixelFormat();
  const bool bilevel = format == PixelFormat1bppIndexed;
  const bool indexed = IsIndexedPixelFormat(format);
  std::unique_ptr<uint32_t[]> sums(new (std::nothrow) uint32_t[size_t(nw) * 4]);
  std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(w)]);
  std::unique_ptr<uint8_t[]> indexes(indexed ? new (std::nothrow) uint8_t[size_t(w)] : nullptr);
  if (!sums || !row || (indexed && !indexes)) return false;
  // Indexed pixels go through their palette, premultiplied once.
  uint32_t table[256] = {};
  std::vector<uint32_t> lut;
  uint32_t lutRows = 0;
  if (indexed) {
    uint8_t all[256];
    for (int i = 0; i < 256; ++i) all[i] = uint8_t(i);
    ReadPremultipliedRow(all, PixelFormat8bppIndexed, 0, 256, bmp.Palette(), table);
  }
  for (int32_t oy = 0; oy < nh; ++oy) {
    const int32_t y0 = oy * ry, y1 = std::min(h, y0 + ry);
    std::fill_n(sums.get(), size_t(nw) * 4, 0u);
    for (int32_t y = y0; y < y1; ++y) {
      const uint8_t* bits = bmp.Bits() + size_t(y) * size_t(bmp.Stride());
      if (bilevel) {
        // sums[4 * ox] counts the set pixels; the channels follow below.
        UnpackBits(bits, w, indexes.get());
        const uint8_t* on = indexes.get();
        for (int32_t ox = 0, x = 0; ox < nw; ++ox) {
          uint32_t n = 0;
          for (const int32_t x1 = std::min(w, x + rx); x < x1; ++x) n += on[x];
          sums[size_t(ox) * 4] += n;
        }
        continue;
      }
      const uint32_t* px = row.get();
      if (indexed) {
        ReadIndexRow(bits, format, 0, w, indexes.get());
        for (int32_t x = 0; x < w; ++x) row[size_t(x)] = table[indexes[size_t(x)]];
      } else {
        ReadPremultipliedRow(bits, format, 0, w, bmp.Palette(), row.get());
      }
      for (int32_t ox = 0, x = 0; ox < nw; ++ox) {
        uint32_t* s = sums.get() + size_t(ox) * 4;
        for (const int32_t x1 = std::min(w, x + rx); x < x1; ++x) AddPixel(s, px[x]);
      }
    }
    uint32_t* dst = out + size_t(oy) * size_t(nw);
    const uint32_t rows = uint32_t(y1 - y0);
    if (bilevel && rows != lutRows) {
      // The mean of a whole block by its count of set pixels.
      const uint32_t n = uint32_t(std::min(w, rx)) * rows;
      lut.resize(n + 1);
      for (uint32_t ones = 0; ones <= n; ++ones) lut[ones] = Mean(BilevelSums(table, ones, n).data(), n);
      lutRows = rows;
    }
    for (int32_t ox = 0; ox < nw; ++ox) {
      const uint32_t n = uint32_t(std::min(w, ox * rx + rx) - ox * rx) * rows;
      const uint32_t* s = sums.get() + size_t(ox) * 4;
      if (!bilevel)
        dst[ox] = Mean(s, n);
      else if (ox * rx + rx <= w)
        dst[ox] = lut[s[0]];
      else
        dst[ox] = Mean(BilevelSums(table, s[0], n).data(), n);
    }
  }
  return true;
}

}  // namespace vx::gdip
