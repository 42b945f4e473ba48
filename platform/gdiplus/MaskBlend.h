// Solid colour painted through 8-bit coverage masks, and premultiplied pixels copied whole, straight
// into 32-bit pixels (premultiplied ARGB or RGB with an unused byte), with the same arithmetic as
// cairo's over operator: the glyph paths of text drawing, which would otherwise pay cairo's set-up
// once per glyph.
#pragma once

#include <cstdint>

#include "platform/gdiplus/DevicePath.h"

namespace vx::gdip {

// Pixel rectangle [x0, x1) x [y0, y1).
struct PixelBox {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// 32-bit pixels whose top-left pixel is device pixel (originX, originY).
struct PixelTarget {
  uint8_t* data = nullptr;
  int32_t stride = 0;
  int32_t originX = 0, originY = 0;
  int32_t width = 0, height = 0;
};

// An 8-bit mask whose top-left pixel lands on device pixel (x, y).
struct MaskView {
  const uint8_t* data = nullptr;
  int32_t stride = 0;
  int32_t width = 0, height = 0;
  int32_t x = 0, y = 0;
};

// 32-bit premultiplied pixels whose top-left pixel lands on device pixel (x, y).
struct PixelView {
  const uint8_t* data = nullptr;
  int32_t stride = 0;
  int32_t width = 0, height = 0;
  int32_t x = 0, y = 0;
};

// The pixels a hard-edged clip to `path` keeps, when they form a rectangle that is plain to
// tell: an axis-aligned rectangle (cairo's rounding of its edges), or one whose sides slant by a
// rounding error or whose fifth corner repeats the first, with edges clear of pixel centres.
// False for any other path.
bool ClipPixelBox(const DevicePath& path, PixelBox* box);

// The premultiplied pixel cairo makes of a straight ARGB colour (0xAARRGGBB).
uint32_t PremultipliedSolid(uint32_t argb);

// Paints `solid` (premultiplied) over the target through `mask`, inside `clip` (device pixels)
// and the target.
void BlendSolidMask(const PixelTarget& target, const PixelBox& clip, uint32_t solid, const MaskView& mask);

// Paints `source` over the target inside `clip` (device pixels) and the target.
void BlendPixels(const PixelTarget& target, const PixelBox& clip, const PixelView& source);

}  // namespace vx::gdip
