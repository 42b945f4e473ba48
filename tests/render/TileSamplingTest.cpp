// Sampling a repeated tile over device pixels: every pixel takes the tile pixel under its centre,
// wherever the area lies and however far a row's step reaches, whole or in bands of rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/TileSampling.h"
#include "tests/platform/GdipProbe.h"
#include "tests/platform/GdipSession.h"

using namespace vx;
using namespace vxtest;

namespace {

// A tile whose every pixel is distinct: (x, y) holds 0xFF00yyxx.
std::unique_ptr<gdip::Bitmap> NumberedTile(int w, int h) {
  auto tile = std::make_unique<gdip::Bitmap>(w, h, gdip::PixelFormat32bppPARGB);
  gdip::BitmapData d;
  const gdip::Rect all(0, 0, w, h);
  EXPECT_EQ(tile->LockBits(&all, gdip::ImageLockModeWrite, gdip::PixelFormat32bppPARGB, &d), gdip::Ok);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t v = 0xFF000000u | uint32_t(y) << 8 | uint32_t(x);
      std::memcpy(static_cast<uint8_t*>(d.Scan0) + y * d.Stride + x * 4, &v, 4);
    }
  tile->UnlockBits(&d);
  return tile;
}

// The tile pixel under the centre of device pixel (x, y).
gdip::ARGB Expected(const TPDFMatrix& m, int w, int h, int x, int y) {
  const double px = x + 0.5, py = y + 0.5;
  const double u = double(m.a) * px + double(m.c) * py + m.e, v = double(m.b) * px + double(m.d) * py + m.f;
  const int iu = int(u - w * std::floor(u / w)) % w, iv = int(v - h * std::floor(v / h)) % h;
  return 0xFF000000u | uint32_t(iv) << 8 | uint32_t(iu);
}

using TileSampling = GdipTest;

TEST_F(TileSampling, EachPixelTakesTheTilePixelUnderItsCentre) {
  struct Case {
    const char* what;
    TPDFMatrix deviceToTile;
    gdip::Rect area;
  };
  const Case cases[] = {
      {"scaled on the axes", MakeMatrix(0.8f, 0, 0, 1.25f, 0.3f, 0.1f), gdip::Rect(0, 0, 90, 40)},
      {"turned, negative area", MakeMatrix(0.9962f, -0.0872f, 0.0872f, 0.9962f, 2.2f, -1.7f), gdip::Rect(-53, -20, 120, 30)},
      {"steps longer than the tile", MakeMatrix(7.31f, 2.17f, -3.43f, 11.93f, 0.123f, 0.377f), gdip::Rect(5, 7, 60, 25)},
      {"far from the origin", MakeMatrix(0.7071f, 0.7071f, -0.7071f, 0.7071f, 0, 0), gdip::Rect(90000, 70000, 50, 20)},
  };
  const int w = 7, h = 5;
  auto tile = NumberedTile(w, h);
  for (const Case& c : cases) {
    auto whole = SampleTileArea(*tile, c.deviceToTile, c.area);
    ASSERT_TRUE(whole) << c.what;
    int wrong = 0;
    for (int y = 0; y < c.area.Height; ++y)
      for (int x = 0; x < c.area.Width; ++x)
        if (Probe(*whole, x, y) != Expected(c.deviceToTile, w, h, c.area.X + x, c.area.Y + y)) ++wrong;
    // Centres that fall within a rounding error of a tile pixel's edge may go either way.
    EXPECT_LE(wrong, c.area.Width * c.area.Height / 200) << c.what;

    // In bands of 7 rows through one bitmap, the same pixels.
    gdip::Bitmap band(c.area.Width, 7, gdip::PixelFormat32bppPARGB);
    for (int top = 0; top < c.area.Height; top += 7) {
      const gdip::Rect part(c.area.X, c.area.Y + top, c.area.Width, std::min(7, c.area.Height - top));
      ASSERT_TRUE(SampleTileRows(*tile, c.deviceToTile, part, band)) << c.what;
      for (int y = 0; y < part.Height; ++y)
        for (int x = 0; x < part.Width; x += 3) ASSERT_EQ(Probe(band, x, y), Probe(*whole, x, top + y)) << c.what;
    }
  }
  // A band bitmap smaller than the rows asked for is refused.
  gdip::Bitmap small(10, 2, gdip::PixelFormat32bppPARGB);
  EXPECT_FALSE(SampleTileRows(*tile, MakeMatrix(1, 0, 0, 1, 0, 0), gdip::Rect(0, 0, 10, 3), small));
  EXPECT_FALSE(SampleTileRows(*tile, MakeMatrix(1, 0, 0, 1, 0, 0), gdip::Rect(0, 0, 11, 2), small));
}

}  // namespace
