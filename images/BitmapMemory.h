// Row sizes of bitmaps and direct access to a bitmap's pixel memory.
#pragma once

#include <cstdint>

#include "platform/gdiplus/Bitmap.h"

namespace vx {

// Row size of a bitmap with rows aligned to 4 bytes, for p = Colors × BitsPerComponent bits
// a pixel: ⌈Width × p / 32⌉ × 4 for p = 1, 8, 16, 24, 32, 48 and 64; Width for any other p.
// In 64-bit arithmetic.
int64_t ComputeStride(int32_t Width, int32_t Colors, int32_t BitsPerComponent);

// The first pixel row and the absolute row stride of `Bitmap` in its own format, as a read lock
// of the whole bitmap reports them (no lock is left; the memory stays the bitmap's and counts as
// changed). A null or empty bitmap, or one that cannot be locked, gives null and 0.
uint8_t* GetBitmapBits(gdip::Bitmap* Bitmap);
int32_t GetBitmapStride(gdip::Bitmap* Bitmap);
// GetBitmapBits + GetBitmapStride × Row; null for a row outside the bitmap.
uint8_t* GetScanLinePtr(gdip::Bitmap* Bitmap, int32_t Row);

}  // namespace vx
