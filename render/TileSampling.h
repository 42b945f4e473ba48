// Averaging an oversampled tile down to its size.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdiplus/GdiPlus.h"

namespace vx {

// Large (premultiplied ARGB, Factor times the size in each direction) averaged over blocks of
// Factor x Factor pixels; nil when it cannot be read or the result cannot be made.
std::unique_ptr<gdip::Bitmap> ShrinkTile(gdip::Bitmap& Large, int32_t Factor);

}  // namespace vx
