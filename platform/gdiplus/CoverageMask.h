// The 8-bit coverage of a filled path, rendered once and painted at whole device pixels many
// times (the glyph cache of text drawing).
#pragma once

#include <cairo.h>

#include <cstddef>
#include <memory>

#include "platform/gdiplus/GraphicsPath.h"

namespace vx::gdip {

class CoverageMask {
 public:
  // Path is in device pixels around the mask's origin. Null when it covers nothing, is not
  // finite, or is wider or higher than MaxSide pixels.
  static std::unique_ptr<CoverageMask> Render(const GraphicsPath& path, bool antialias, int maxSide);
  ~CoverageMask();
  CoverageMask(const CoverageMask&) = delete;
  CoverageMask& operator=(const CoverageMask&) = delete;

  // The pixels' top-left corner relative to the origin.
  int Left() const { return left_; }
  int Top() const { return top_; }
  size_t Bytes() const { return bytes_; }
  cairo_surface_t* Surface() const { return surface_; }

 private:
  CoverageMask() = default;
  cairo_surface_t* surface_ = nullptr;
  int left_ = 0, top_ = 0;
  size_t bytes_ = 0;
};

// A mask painted with its origin at device pixel (X, Y).
struct MaskPlacement {
  const CoverageMask* mask;
  int x, y;
};

}  // namespace vx::gdip
