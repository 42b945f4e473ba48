#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gdiplus/BlockAverage.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/PixelConvert.h"
#include "tests/platform/GdipProbe.h"
#include "tests/platform/GdipSession.h"

using namespace vx::gdip;
using vxtest::Near;
using vxtest::Probe;

namespace {

// A bitmap of the format whose pixels vary in every channel (indexed: every index in turn).
std::unique_ptr<Bitmap> Patterned(int w, int h, PixelFormat f) {
  auto b = std::make_unique<Bitmap>(w, h, f);
  if (IsIndexedPixelFormat(f)) {
    ColorPalette pal{};
    pal.Count = f == PixelFormat1bppIndexed ? 2 : f == PixelFormat4bppIndexed ? 16 : 256;
    pal.Flags = PaletteFlagsHasAlpha;
    for (uint32_t i = 0; i < pal.Count; ++i) pal.Entries[i] = (0x40u + i * 13 % 192) << 24 | (i * 37 % 256) << 16 | (255 - i) << 8 | i * 91 % 256;
    b->SetPalette(&pal);
    const uint32_t mask = pal.Count - 1;
    for (int y = 0; y < h; ++y) {
      std::vector<uint8_t> idx(static_cast<size_t>(w));
      for (int x = 0; x < w; ++x) idx[size_t(x)] = uint8_t((x * 7 + y * 3 + x * y) & mask);
      WriteIndexRow(b->Bits() + size_t(y) * size_t(b->Stride()), f, 0, w, idx.data());
    }
  } else {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        b->SetPixel(x, y, Color(ARGB(uint32_t(60 + 17 * x + 5 * y) % 256 << 24 | uint32_t(30 * x) % 256 << 16 |
                                     uint32_t(11 * y + x) % 256 << 8 | uint32_t(200 - 9 * x * y) % 256)));
  }
  return b;
}

using BlockAverage = vxtest::GdipTest;

TEST_F(BlockAverage, EachFormatAveragesItsPremultipliedBlocksEdgesIncluded) {
  struct Case {
    PixelFormat format;
    int w, h, rx, ry;
  };
  const Case cases[] = {
      {PixelFormat1bppIndexed, 37, 9, 8, 4},  {PixelFormat1bppIndexed, 21, 5, 3, 2},
      {PixelFormat4bppIndexed, 13, 7, 4, 3},  {PixelFormat8bppIndexed, 11, 6, 2, 5},
      {PixelFormat24bppRGB, 9, 7, 4, 2},      {PixelFormat32bppARGB, 10, 10, 3, 3},
      {PixelFormat32bppPARGB, 7, 5, 2, 1},    {PixelFormat8bppIndexed, 300, 3, 128, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.rx << "x" << c.ry);
    auto b = Patterned(c.w, c.h, c.format);
    const int nw = (c.w + c.rx - 1) / c.rx, nh = (c.h + c.ry - 1) / c.ry;
    std::vector<uint32_t> out(size_t(nw) * size_t(nh), 0xDEADBEEF);
    ASSERT_TRUE(AverageBlocks(*b, c.rx, c.ry, out.data()));
    // The mean of each block from its pixels one by one.
    std::vector<uint32_t> px(size_t(c.w) * size_t(c.h));
    for (int y = 0; y < c.h; ++y)
      ReadPremultipliedRow(b->Bits() + size_t(y) * size_t(b->Stride()), c.format, 0, c.w, b->Palette(),
                           px.data() + size_t(y) * size_t(c.w));
    for (int oy = 0; oy < nh; ++oy)
      for (int ox = 0; ox < nw; ++ox) {
        uint32_t sum[4] = {}, n = 0;
        for (int y = oy * c.ry; y < std::min(c.h, oy * c.ry + c.ry); ++y)
          for (int x = ox * c.rx; x < std::min(c.w, ox * c.rx + c.rx); ++x, ++n)
            for (int k = 0; k < 4; ++k) sum[k] += px[size_t(y) * size_t(c.w) + size_t(x)] >> (8 * k) & 0xFF;
        uint32_t want = 0;
        for (int k = 3; k >= 0; --k) want = want << 8 | (sum[k] + n / 2) / n;
        ASSERT_EQ(out[size_t(oy) * size_t(nw) + size_t(ox)], want) << ox << "," << oy;
      }
  }
}

using GdipReducedDraw = vxtest::GdipCanvasTest;

// A 1 bpp stencil (ink where set, clear elsewhere) of w x h pixels: the left `ink` columns set.
std::unique_ptr<Bitmap> Stencil(int w, int h, int ink, bool stripes) {
  auto b = std::make_unique<Bitmap>(w, h, PixelFormat1bppIndexed);
  ColorPalette pal{};
  pal.Count = 2;
  pal.Flags = PaletteFlagsHasAlpha;
  pal.Entries[0] = 0x00FFFFFF;
  pal.Entries[1] = 0xFF000000;
  b->SetPalette(&pal);
  std::vector<uint8_t> idx(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) idx[size_t(x)] = stripes ? uint8_t((x + y) & 1) : uint8_t(x < ink);
    WriteIndexRow(b->Bits() + size_t(y) * size_t(b->Stride()), PixelFormat1bppIndexed, 0, w, idx.data());
  }
  return b;
}

TEST_F(GdipReducedDraw, LargeShrunkImagesKeepTheirGeometryAndCoverage) {
  // Fine stripes shrunk 40 times come out as an even half cover.
  auto stripes = Stencil(2001, 1999, 0, true);
  Make(50, 50);
  g->SetInterpolationMode(InterpolationModeHighQualityBicubic);
  ASSERT_EQ(g->DrawImage(stripes.get(), RectF(0, 0, 50, 50), 0, 0, 2001, 1999, UnitPixel), Ok);
  for (int p : {0, 10, 25, 49}) EXPECT_TRUE(Near(Probe(*bmp, p, 49 - p), 0x80000000, 3)) << p;

  // An ink edge at image column 1230 of 2003 lands at device 61.4 of 100, on any scale.
  auto edge = Stencil(2003, 2001, 1230, false);
  for (float side : {100.0f, 1000.0f}) {
    SCOPED_TRACE(side);
    Make(int(side), 4);
    g->SetInterpolationMode(InterpolationModeHighQualityBicubic);
    ASSERT_EQ(g->DrawImage(edge.get(), RectF(0, 0, side, side), 0, 0, 2003, 2001, UnitPixel), Ok);
    const int at = int(side * 1230 / 2003);
    EXPECT_EQ(Probe(*bmp, at - 2, 1) >> 24, 0xFFu);
    EXPECT_EQ(Probe(*bmp, at + 2, 1) >> 24, 0u);
    EXPECT_EQ(Probe(*bmp, 0, 1) >> 24, 0xFFu);
    EXPECT_EQ(Probe(*bmp, int(side) - 1, 1) >> 24, 0u);
  }

  // Nearest sampling is left as it is: one column of the image, not a mean.
  Make(50, 50);
  ASSERT_EQ(g->DrawImage(stripes.get(), RectF(0, 0, 50, 50), 0, 0, 2001, 1999, UnitPixel), Ok);
  const uint32_t a = Probe(*bmp, 20, 20) >> 24;
  EXPECT_TRUE(a == 0 || a == 0xFF) << a;
}

}  // namespace
