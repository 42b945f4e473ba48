#include "render/TileSampling.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace vx {

std::unique_ptr<gdip::Bitmap> ShrinkTile(gdip::Bitmap& Large, int32_t Factor) {
  const int32_t w = int32_t(Large.GetWidth()) / Factor, h = int32_t(Large.GetHeight()) / Factor;
  if (Factor < 1 || w < 1 || h < 1) return nullptr;
  gdip::BitmapData src;
  const gdip::Rect all(0, 0, w * Factor, h * Factor);
  if (Large.LockBits(&all, gdip::ImageLockModeRead, gdip::PixelFormat32bppPARGB, &src) != gdip::Ok) return nullptr;
  std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
  const uint32_t area = uint32_t(Factor * Factor);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int32_t dy = 0; dy < Factor; ++dy) {
        const uint8_t* row = static_cast<const uint8_t*>(src.Scan0) + ptrdiff_t(y * Factor + dy) * src.Stride;
        for (int32_t dx = 0; dx < Factor; ++dx)
          for (int32_t c = 0; c < 4; ++c) sum[c] += row[size_t(x * Factor + dx) * 4 + size_t(c)];
      }
      for (int32_t c = 0; c < 4; ++c)
        pixels[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] = uint8_t((sum[c] + area / 2) / area);
    }
  }
  Large.UnlockBits(&src);
  auto small = std::make_unique<gdip::Bitmap>(w, h, w * 4, gdip::PixelFormat32bppPARGB, pixels.data());
  if (small->GetLastStatus() != gdip::Ok || small->GetWidth() != uint32_t(w)) return nullptr;
  return small;
}

bool SampleTileRows(gdip::Bitmap& Tile, const TPDFMatrix& DeviceToTile, const gdip::Rect& Area, gdip::Bitmap& Out) {
  const int32_t tw = int32_t(Tile.GetWidth()), th = int32_t(Tile.GetHeight());
  if (tw < 1 || th < 1 || Area.Width < 1 || Area.Height < 1 || int64_t(Out.GetWidth()) < Area.Width ||
      int64_t(Out.GetHeight()) < Area.Height)
    return false;
  gdip::BitmapData src, dst;
  const gdip::Rect all(0, 0, tw, th), part(0, 0, Area.Width, Area.Height);
  if (Tile.LockBits(&all, gdip::ImageLockModeRead, gdip::PixelFormat32bppPARGB, &src) != gdip::Ok) return false;
  if (Out.LockBits(&part, gdip::ImageLockModeWrite, gdip::PixelFormat32bppPARGB, &dst) != gdip::Ok) {
    Tile.UnlockBits(&src);
    return false;
  }
  // Tile coordinates in 1/65536 pixel; a step along a row is periodic, so it is taken modulo the
  // tile and one conditional subtraction keeps a coordinate inside.
  constexpr double kOne = 65536.0;
  const int64_t W = int64_t(tw) << 16, H = int64_t(th) << 16;
  auto wrap = [](double v, int64_t size) -> int64_t {
    if (!std::isfinite(v)) return 0;
    const int64_t f = int64_t(std::llround(std::fmod(v * kOne, double(size))));
    return f < 0 ? (f + size) % size : f % size;
  };
  const TPDFMatrix& m = DeviceToTile;
  const int64_t du = wrap(m.a, W), dv = wrap(m.b, H);
  const uint8_t* base = static_cast<const uint8_t*>(src.Scan0);
  const int32_t width = Area.Width;
  for (int32_t y = 0; y < Area.Height; ++y) {
    const double px = Area.X + 0.5, py = Area.Y + y + 0.5;
    int64_t u = wrap(double(m.a) * px + double(m.c) * py + m.e, W);
    int64_t v = wrap(double(m.b) * px + double(m.d) * py + m.f, H);
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst.Scan0) + ptrdiff_t(y) * dst.Stride);
    if (dv == 0) {
      const uint32_t* line = reinterpret_cast<const uint32_t*>(base + ptrdiff_t(v >> 16) * src.Stride);
      for (int32_t x = 0; x < width; ++x) {
        row[x] = line[u >> 16];
        u += du;
        if (u >= W) u -= W;
      }
      continue;
    }
    for (int32_t x = 0; x < width; ++x) {
      std::memcpy(&row[x], base + ptrdiff_t(v >> 16) * src.Stride + size_t(u >> 16) * 4, 4);
      u += du;
      if (u >= W) u -= W;
      v += dv;
      if (v >= H) v -= H;
    }
  }
  Out.UnlockBits(&dst);
  Tile.UnlockBits(&src);
  return true;
}

std::unique_ptr<gdip::Bitmap> SampleTileArea(gdip::Bitmap& Tile, const TPDFMatrix& DeviceToTile, const gdip::Rect& Area) {
  if (Area.Width < 1 || Area.Height < 1) return nullptr;
  auto out = std::make_unique<gdip::Bitmap>(Area.Width, Area.Height, gdip::PixelFormat32bppPARGB);
  if (out->GetLastStatus() != gdip::Ok || out->GetWidth() != uint32_t(Area.Width)) return nullptr;
  if (!SampleTileRows(Tile, DeviceToTile, Area, *out)) return nullptr;
  return out;
}

}  // namespace vx
