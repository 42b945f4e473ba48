#include "images/BitmapMemory.h"

#include <cstdlib>

namespace vx {
namespace {

// What a read lock of the whole bitmap in its own format reports, without the lock: the image
// code writes the pixels of the bitmaps it builds before they are drawn, so the drawing layer
// need not take them for pixels handed out (which it would read anew at every use and never
// hold once).
bool PeekLock(gdip::Bitmap* bitmap, gdip::BitmapData& data) {
  if (bitmap == nullptr || !bitmap->IsValid() || bitmap->Locked()) return false;
  bitmap->SyncLinks();
  data.Width = bitmap->GetWidth();
  data.Height = bitmap->GetHeight();
  data.Stride = bitmap->Stride();
  data.PixelFormat = bitmap->GetPixelFormat();
  data.Scan0 = bitmap->Bits();
  data.Reserved = 0;
  bitmap->Touch();  // the pixels are about to change
  return true;
}

}  // namespace

int64_t ComputeStride(int32_t Width, int32_t Colors, int32_t BitsPerComponent) {
  const int64_t p = int64_t(Colors) * BitsPerComponent;
  switch (p) {
    case 1:
    case 8:
    case 16:
    case 24:
    case 32:
    case 48:
    case 64:
      return (int64_t(Width) * p + 31) / 32 * 4;
    default:
      return Width;
  }
}

uint8_t* GetBitmapBits(gdip::Bitmap* Bitmap) {
  gdip::BitmapData data;
  return PeekLock(Bitmap, data) ? static_cast<uint8_t*>(data.Scan0) : nullptr;
}

int32_t GetBitmapStride(gdip::Bitmap* Bitmap) {
  gdip::BitmapData data;
  return PeekLock(Bitmap, data) ? std::abs(data.Stride) : 0;
}

uint8_t* GetScanLinePtr(gdip::Bitmap* Bitmap, int32_t Row) {
  gdip::BitmapData data;
  if (!PeekLock(Bitmap, data) || Row < 0 || uint32_t(Row) >= data.Height) return nullptr;
  return static_cast<uint8_t*>(data.Scan0) + int64_t(std::abs(data.Stride)) * Row;
}

}  // namespace vx
