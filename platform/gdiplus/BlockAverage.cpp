#include "platform/gdiplus/BlockAverage.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/gdiplus/PixelConvert.h"

namespace vx::gdip {
namespace {

// Set bits of a 1 bpp row from pixel x0 up to x1 (most significant bit first).
uint32_t CountOnes(const uint8_t* row, int32_t x0, int32_t x1) {
  uint32_t n = 0;
  for (; x0 < x1 && (x0 & 7); ++x0) n += (row[x0 >> 3] >> (7 - (x0 & 7))) & 1;
  for (; x0 + 8 <= x1; x0 += 8) n += uint32_t(__builtin_popcount(row[x0 >> 3]));
  for (; x0 < x1; ++x0) n += (row[x0 >> 3] >> (7 - (x0 & 7))) & 1;
  return n;
}

void AddPixel(uint32_t* s, uint32_t p) {
  s[0] += p & 0xFF;
  s[1] += (p >> 8) & 0xFF;
  s[2] += (p >> 16) & 0xFF;
  s[3] += p >> 24;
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
        for (int32_t ox = 0; ox < nw; ++ox) sums[size_t(ox) * 4] += CountOnes(bits, ox * rx, std::min(w, ox * rx + rx));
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
    for (int32_t ox = 0; ox < nw; ++ox) {
      const uint32_t n = uint32_t(std::min(w, ox * rx + rx) - ox * rx) * uint32_t(y1 - y0);
      uint32_t* s = sums.get() + size_t(ox) * 4;
      if (bilevel) {
        const uint32_t ones = s[0];
        for (int k = 0; k < 4; ++k)
          s[k] = ones * ((table[1] >> (8 * k)) & 0xFF) + (n - ones) * ((table[0] >> (8 * k)) & 0xFF);
      }
      uint32_t p = 0;
      for (int k = 3; k >= 0; --k) p = p << 8 | (s[k] + n / 2) / n;
      dst[ox] = p;
    }
  }
  return true;
}

}  // namespace vx::gdip
