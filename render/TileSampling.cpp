#include "render/TileSampling.h"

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

}  // namespace vx
