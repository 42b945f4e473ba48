/*
 * Renders a path's coverage into a reusable A8 scratch surface and describes the result as a view
 * of its bytes. A mask that must outlast the next Render has to be copied out with PackInto first,
 * since the next call clears and redraws the same corner of the scratch. NewSurface wraps either
 * kind of mask for cairo without copying.
 */
#include "platform/gdiplus/CoverageMask.h"

#include <cmath>
#include <cstring>

#include "platform/gdiplus/DevicePath.h"

namespace vx::gdip {

// cairo takes a writable pointer, hence the cast; drawing on the surface would change the mask's
// bytes.
cairo_surface_t* CoverageMask::NewSurface() const {
  return Cairo().cairo_image_surface_create_for_data(const_cast<uint8_t*>(data_), CAIRO_FORMAT_A8, width_, height_, stride_);
}

size_t CoverageMask::PackedBytes() const {
  return size_t(Cairo().cairo_format_stride_for_width(CAIRO_FORMAT_A8, width_)) * size_t(height_);
}

// Copies whole packed rows, padding included, so the source stride must be at least the packed
// one. The position is kept, so the copy is placed like the original.
CoverageMask CoverageMask::PackInto(uint8_t* to) const {
  const int stride = Cairo().cairo_format_stride_for_width(CAIRO_FORMAT_A8, width_);
  for (int y = 0; y < height_; ++y)
    std::memcpy(to + size_t(y) * size_t(stride), data_ + size_t(y) * size_t(stride_), size_t(stride));
  return {to, left_, top_, width_, height_, stride};
}

CoverageMaskRenderer::~CoverageMaskRenderer() { Release(); }

void CoverageMaskRenderer::Release() {
  if (cr_) Cairo().cairo_destroy(cr_);
  if (surface_) Cairo().cairo_surface_destroy(surface_);
  cr_ = nullptr;
  surface_ = nullptr;
  // Zero makes the next Render create a new scratch.
  side_ = 0;
}

bool CoverageMaskRenderer::Render(const GraphicsPath& path, bool antialias, int maxSide, CoverageMask* mask) {
  DevicePath dp;
  if (ToDevicePath(path, Affine::Identity(), 0, &dp) != Ok || dp.Empty()) return false;
  const DBox& b = dp.bounds;
  // Written as negated comparisons so that NaN bounds are refused too.
  if (!(b.x1 - b.x0 <= maxSide) || !(b.y1 - b.y0 <= maxSide)) return false;
  // One pixel of margin each side: anti-aliasing reaches half a pixel past the outline.
  const int left = int(std::floor(b.x0)) - 1, top = int(std::floor(b.y0)) - 1;
  // Example: bounds from 0.3 to 7.6 give left = -1 and width = 8 + 1 + 1 = 10.
  const int width = int(std::ceil(b.x1)) + 1 - left, height = int(std::ceil(b.y1)) + 1 - top;
  // The scratch holds the largest mask: the side plus the margins and a pixel of rounding each side.
  const int side = maxSide + 4;
  if (width > side || height > side) return false;
  // The scratch only grows: a smaller maxSide reuses the larger surface.
  if (side > side_) {
    Release();
    surface_ = Cairo().cairo_image_surface_create(CAIRO_FORMAT_A8, side, side);
    cr_ = Cairo().cairo_create(surface_);
    if (Cairo().cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
      Release();
      return false;
    }
    side_ = side;
  }
  const int stride = Cairo().cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
  const int scratchStride = Cairo().cairo_image_surface_get_stride(surface_);
  uint8_t* data = Cairo().cairo_image_surface_get_data(surface_);
  Cairo().cairo_surface_flush(surface_);
  // Clears just the corner this mask uses, including the row padding that PackInto will copy.
  for (int y = 0; y < height; ++y) std::memset(data + size_t(y) * size_t(scratchStride), 0, size_t(stride));
  Cairo().cairo_surface_mark_dirty_rectangle(surface_, 0, 0, width, height);
  Cairo().cairo_set_antialias(cr_, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  Cairo().cairo_set_fill_rule(cr_, dp.fillMode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  // Shifts the outline so that the margin pixel at (left, top) lands on the scratch's first pixel.
  for (DPoint& p : dp.pts) {
    p.x -= left;
    p.y -= top;
  }
  EmitDevicePath(cr_, dp, false);
  Cairo().cairo_fill(cr_);
  if (Cairo().cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    Release();  // a context in error stays so: start afresh next time
    return false;
  }
  Cairo().cairo_surface_flush(surface_);
  *mask = CoverageMask(data, left, top, width, height, scratchStride);
  return true;
}

}  // namespace vx::gdip
