// Copies of a cell bitmap composited at the points of a turned lattice: every copy that meets the
// area lands at its point taken down to whole pixels, translucent pixels over those below.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render/TileCopies.h"
#include "tests/platform/GdipProbe.h"
#include "tests/platform/GdipSession.h"

using namespace vx;
using namespace vxtest;

namespace {

using TileCopies = GdipTest;

// Premultiplied pixels of a 3 x 2 cell: opaque red, half-transparent blue, and one empty.
const uint32_t kCell[6] = {0xFFFF0000, 0x800000FF, 0x00000000, 0xFFFF0000, 0xFFFF0000, 0x800000FF};

std::unique_ptr<gdip::Bitmap> Cell() {
  auto cell = std::make_unique<gdip::Bitmap>(3, 2, gdip::PixelFormat32bppPARGB);
  gdip::BitmapData d;
  const gdip::Rect all(0, 0, 3, 2);
  EXPECT_EQ(cell->LockBits(&all, gdip::ImageLockModeWrite, gdip::PixelFormat32bppPARGB, &d), gdip::Ok);
  for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(d.Scan0) + y * d.Stride, kCell + 3 * y, 12);
  cell->UnlockBits(&d);
  return cell;
}

uint32_t RawPixel(gdip::Bitmap& b, int x, int y) {
  gdip::BitmapData d;
  const gdip::Rect r(x, y, 1, 1);
  if (b.LockBits(&r, gdip::ImageLockModeRead, gdip::PixelFormat32bppPARGB, &d) != gdip::Ok) return 0xDEADBEEF;
  uint32_t v;
  std::memcpy(&v, d.Scan0, 4);
  b.UnlockBits(&d);
  return v;
}

// Every copy of a wide range drawn one by one, exactly.
std::vector<uint32_t> Reference(const TTileCopies& L, const gdip::Rect& Area) {
  std::vector<uint32_t> out(size_t(Area.Width) * Area.Height, 0);
  for (int j = -40; j <= 40; ++j)
    for (int i = -40; i <= 40; ++i) {
      const int64_t px = int64_t(std::floor(L.OriginX + i * L.Step1X + j * L.Step2X)) + L.Left - Area.X;
      const int64_t py = int64_t(std::floor(L.OriginY + i * L.Step1Y + j * L.Step2Y)) + L.Top - Area.Y;
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
          const int64_t dx = px + x, dy = py + y;
          if (dx < 0 || dy < 0 || dx >= Area.Width || dy >= Area.Height) continue;
          uint32_t& d = out[size_t(dy) * Area.Width + size_t(dx)];
          const uint32_t s = kCell[3 * y + x], keep = 255 - (s >> 24);
          uint32_t r = s;
          for (int c = 0; c < 32; c += 8) r += (((d >> c) & 0xFF) * keep + 127) / 255 << c;
          d = r;
        }
    }
  return out;
}

TEST_F(TileCopies, EveryCopyLandsAtItsPointTakenDownToWholePixels) {
  auto cell = Cell();
  TTileCopies lattice;
  lattice.OriginX = 0.3;
  lattice.OriginY = -0.6;
  lattice.Left = -1;
  lattice.Top = 0;
  lattice.Step1X = 3.6;
  lattice.Step1Y = 1.1;
  lattice.Step2X = -1.3;
  lattice.Step2Y = 2.45;  // close enough for copies to overlap
  for (const gdip::Rect& area : {gdip::Rect(0, 0, 40, 30), gdip::Rect(-37, 11, 25, 9)}) {
    gdip::Bitmap out(area.Width, area.Height, gdip::PixelFormat32bppPARGB);
    ASSERT_TRUE(ComposeCopies(*cell, lattice, area, out));
    const std::vector<uint32_t> want = Reference(lattice, area);
    int off = 0;
    for (int y = 0; y < area.Height; ++y)
      for (int x = 0; x < area.Width; ++x) {
        const uint32_t got = RawPixel(out, x, y), w = want[size_t(y) * area.Width + size_t(x)];
        // The blend may round a level apart.
        bool near = true;
        for (int c = 0; c < 32; c += 8) near = near && std::abs(int((got >> c) & 0xFF) - int((w >> c) & 0xFF)) <= 1;
        if (!near) ++off;
      }
    EXPECT_EQ(off, 0) << area.X;
  }
  // Steps that do not span the plane, and a bitmap too small for the area, are refused.
  gdip::Bitmap out(10, 10, gdip::PixelFormat32bppPARGB);
  TTileCopies flat = lattice;
  flat.Step2X = 2 * flat.Step1X;
  flat.Step2Y = 2 * flat.Step1Y;
  EXPECT_FALSE(ComposeCopies(*cell, flat, gdip::Rect(0, 0, 10, 10), out));
  EXPECT_FALSE(ComposeCopies(*cell, lattice, gdip::Rect(0, 0, 11, 10), out));
}

}  // namespace
