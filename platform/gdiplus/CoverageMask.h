// The 8-bit coverage of a filled path, rendered once and painted at whole device pixels many
// times (the glyph cache of text drawing).
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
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
  // The coverage bytes, rows of Stride() bytes.
  const uint8_t* Data() const { return data_; }
  int Stride() const { return stride_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  CoverageMask() = default;
  cairo_surface_t* surface_ = nullptr;
  const uint8_t* data_ = nullptr;
  int left_ = 0, top_ = 0, stride_ = 0, width_ = 0, height_ = 0;
  size_t bytes_ = 0;
};

// A mask painted with its origin at device pixel (X, Y).
struct MaskPlacement {
  const CoverageMask* mask;
  int x, y;
};

}  // namespace vx::gdip
