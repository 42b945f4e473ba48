// A bitmap reduced by averaging blocks of pixels, as premultiplied ARGB32.
#pragma once

#include <cstdint>

#include "platform/gdiplus/Bitmap.h"

namespace vx::gdip {

// Writes ceil(w / rx) x ceil(h / ry) premultiplied pixels to `out` (rows of ceil(w / rx) pixels,
// no padding): each the rounded mean of a block of rx x ry pixels of `bmp`; blocks at the right
// and bottom edges average the pixels they hold. rx and ry are 1 to 128. False when the
// working rows cannot be had.
bool AverageBlocks(const Bitmap& bmp, int32_t rx, int32_t ry, uint32_t* out);

}  // namespace vx::gdip
