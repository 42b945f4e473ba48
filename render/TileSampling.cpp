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

std::unique_ptr<gdip::Bitmap> SampleTileArea(gdip::Bitmap& Tile, const TPDFMatrix& DeviceToTile, const gdip::Rect& Area) {
  const int32_t tw = int32_t(Tile.GetWidth()), th = int32_t(Tile.GetHeight());
  if (tw < 1 || th < 1 || Area.Width < 1 || Area.Height < 1) return nullptr;
  auto out = std::make_unique<gdip::Bitmap>(Area.Width, Area.Height, gdip::PixelFormat32bppPARGB);
  if (out->GetLastStatus() != gdip::Ok || out->GetWidth() != uint32_t(Area.Width)) return nullptr;
  gdip::BitmapData src, dst;
  const gdip::Rect all(0, 0, tw, th), whole(0, 0, Area.Width, Area.Height);
  if (Tile.LockBits(&all, gdip::ImageLockModeRead, gdip::PixelFormat32bppPARGB, &src) != gdip::Ok) return nullptr;
  if (out->LockBits(&whole, gdip::ImageLockModeWrite, gdip::PixelFormat32bppPARGB, &dst) != gdip::Ok) {
    Tile.UnlockBits(&src);
    return nullptr;
  }
  const double W = tw, H = th;
  const TPDFMatrix& m = DeviceToTile;
  const double du = m.a, dv = m.b;
  // Incremental steps stay exact enough across a row when they are shorter than the tile.
  const bool stepwise = std::abs(du) < W && std::abs(dv) < H;
  auto wrap = [](double v, double size) { return v - size * std::floor(v / size); };
  for (int32_t y = 0; y < Area.Height; ++y) {
    const double px = Area.X + 0.5, py = Area.Y + y + 0.5;
    double u = wrap(m.a * px + m.c * py + m.e, W), v = wrap(m.b * px + m.d * py + m.f, H);
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst.Scan0) + ptrdiff_t(y) * dst.Stride);
    for (int32_t x = 0; x < Area.Width; ++x) {
      const int32_t iu = std::min(tw - 1, std::max(0, int32_t(u)));
      const int32_t iv = std::min(th - 1, std::max(0, int32_t(v)));
      std::memcpy(&row[x], static_cast<const uint8_t*>(src.Scan0) + ptrdiff_t(iv) * src.Stride + size_t(iu) * 4, 4);
      if (stepwise) {
        u += du;
        v += dv;
        if (u >= W) u -= W; else if (u < 0) u += W;
        if (v >= H) v -= H; else if (v < 0) v += H;
      } else {
        u = wrap(u + du, W);
        v = wrap(v + dv, H);
      }
    }
  }
  out->UnlockBits(&dst);
  Tile.UnlockBits(&src);
  return out;
}

}  // namespace vx
