#include "images/FormatConversions.h"

#include "images/BitmapMemory.h"

namespace vx {
namespace {

using gdip::BitmapData;

std::unique_ptr<gdip::Bitmap> SameSize(const gdip::Bitmap& old, gdip::PixelFormat format) {
  return std::make_unique<gdip::Bitmap>(int32_t(old.GetWidth()), int32_t(old.GetHeight()), format);
}

}  // namespace

void ConvertTo24Bpp(std::unique_ptr<gdip::Bitmap>& Bitmap) {
  if (!Bitmap) return;
  std::unique_ptr<gdip::Bitmap> fresh = SameSize(*Bitmap, gdip::PixelFormat24bppRGB);
  uint8_t* bits = GetBitmapBits(fresh.get());
  if (bits != nullptr && Bitmap->IsValid()) {
    // The old pixels are converted straight into the new bitmap's memory.
    BitmapData data;
    data.Scan0 = bits;
    data.Stride = int32_t(ComputeStride(int32_t(fresh->GetWidth()), 3, 8));
    if (Bitmap->LockBits(nullptr, gdip::ImageLockModeRead | gdip::ImageLockModeUserInputBuf,
                         gdip::PixelFormat24bppRGB, &data) == gdip::Ok)
      Bitmap->UnlockBits(&data);
  }
  Bitmap = std::move(fresh);
}

void Convert24BppTo8Bpp(std::unique_ptr<gdip::Bitmap>& Bitmap) {
  if (!Bitmap) return;
  std::unique_ptr<gdip::Bitmap> fresh = SameSize(*Bitmap, gdip::PixelFormat8bppIndexed);
  uint8_t* dst = GetBitmapBits(fresh.get());
  const int32_t dstStride = GetBitmapStride(fresh.get());
  BitmapData data;
  if (dst != nullptr && Bitmap->IsValid() &&
      Bitmap->LockBits(nullptr, gdip::ImageLockModeRead, gdip::PixelFormat24bppRGB, &data) == gdip::Ok) {
    const auto* src = static_cast<const uint8_t*>(data.Scan0);
    for (uint32_t y = 0; y < data.Height; ++y) {
      const uint8_t* s = src + int64_t(data.Stride) * y;
      uint8_t* d = dst + int64_t(dstStride) * y;
      for (uint32_t x = 0; x < data.Width; ++x) d[x] = s[3 * x];
    }
    Bitmap->UnlockBits(&data);
  }
  Bitmap = std::move(fresh);
}

}  // namespace vx
