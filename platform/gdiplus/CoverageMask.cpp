#include "platform/gdiplus/CoverageMask.h"

#include <cmath>

#include "platform/gdiplus/DevicePath.h"

namespace vx::gdip {

std::unique_ptr<CoverageMask> CoverageMask::Render(const GraphicsPath& path, bool antialias, int maxSide) {
  DevicePath dp;
  if (ToDevicePath(path, Affine::Identity(), 0, &dp) != Ok || dp.Empty()) return nullptr;
  const DBox& b = dp.bounds;
  if (!(b.x1 - b.x0 <= maxSide) || !(b.y1 - b.y0 <= maxSide)) return nullptr;
  // One pixel of margin each side: anti-aliasing reaches half a pixel past the outline.
  const int left = int(std::floor(b.x0)) - 1, top = int(std::floor(b.y0)) - 1;
  const int width = int(std::ceil(b.x1)) + 1 - left, height = int(std::ceil(b.y1)) + 1 - top;
  std::unique_ptr<CoverageMask> m(new CoverageMask());
  m->surface_ = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  if (cairo_surface_status(m->surface_) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_t* cr = cairo_create(m->surface_);
  cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, dp.fillMode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  for (DPoint& p : dp.pts) {
    p.x -= left;
    p.y -= top;
  }
  EmitDevicePath(cr, dp, false);
  cairo_fill(cr);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  if (!ok) return nullptr;
  cairo_surface_flush(m->surface_);
  m->left_ = left;
  m->top_ = top;
  m->data_ = cairo_image_surface_get_data(m->surface_);
  m->stride_ = cairo_image_surface_get_stride(m->surface_);
  m->width_ = width;
  m->height_ = height;
  m->bytes_ = size_t(m->stride_) * size_t(height) + 64;
  return m;
}

CoverageMask::~CoverageMask() {
  if (surface_) cairo_surface_destroy(surface_);
}

}  // namespace vx::gdip
