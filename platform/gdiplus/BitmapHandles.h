// Bitmaps handed to hosts as GpBitmap handles, so that every export can check a handle
// before using it.
#pragma once

#include <memory>

#include <vexlarion/vxl_bitmap.h>

#include "platform/gdiplus/Bitmap.h"

namespace vx::gdip {

// Hands the bitmap to the host: the host disposes of it.
GpBitmap* RegisterHostBitmap(std::unique_ptr<Bitmap> bitmap);
// Lends a bitmap the library keeps owning (the host cannot dispose of it); withdraw it before
// the library frees it.
GpBitmap* LendBitmap(Bitmap* bitmap);
void WithdrawBitmap(GpBitmap* handle);

// The live bitmap behind a handle; null for an unknown or disposed one.
Bitmap* LookupBitmap(GpBitmap* handle);
// Ends a host bitmap: Ok, ObjectBusy for a lent one, InvalidParameter for an unknown handle.
Status DisposeHostBitmap(GpBitmap* handle);

}  // namespace vx::gdip
