// The 8-bit coverage of a filled path, rendered once and painted at whole device pixels many
// times (the glyph cache of text drawing).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdiplus/CairoLibrary.h"
#include "platform/gdiplus/GraphicsPath.h"

namespace vx::gdip {

// Coverage bytes held by whoever made the mask: rows of Stride() bytes (cairo's A8 stride), the
// top-left pixel at (Left(), Top()) from the mask's origin.
class CoverageMask {
 public:
  CoverageMask() = default;
  CoverageMask(const uint8_t* data, int left, int top, int width, int height, int stride)
      : data_(data), left_(left), top_(top), width_(width), height_(height), stride_(stride) {}

  int Left() const { return left_; }
  int Top() const { return top_; }
  const uint8_t* Data() const { return data_; }
  int Stride() const { return stride_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  size_t Bytes() const { return size_t(stride_) * size_t(height_); }
  // A cairo A8 surface over the bytes (which must outlive its use); the caller destroys it.
  cairo_surface_t* NewSurface() const;
  // The bytes a copy with the shortest stride takes.
  size_t PackedBytes() const;
  // Copies the mask into `to` (PackedBytes() long) with the shortest stride: the copy's mask.
  CoverageMask PackInto(uint8_t* to) const;

 private:
  const uint8_t* data_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0, stride_ = 0;
};

// Renders masks in one scratch surface and context, kept from call to call.
class CoverageMaskRenderer {
 public:
  CoverageMaskRenderer() = default;
  ~CoverageMaskRenderer();
  CoverageMaskRenderer(const CoverageMaskRenderer&) = delete;
  CoverageMaskRenderer& operator=(const CoverageMaskRenderer&) = delete;

  // Renders `path` (device pixels around the mask's origin) into the scratch surface; `mask`
  // views it until the next call. False when the path covers nothing, is not finite, or is wider
  // or higher than maxSide pixels.
  bool Render(const GraphicsPath& path, bool antialias, int maxSide, CoverageMask* mask);

 private:
  void Release();
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  int side_ = 0;
};

// A mask painted with its origin at device pixel (X, Y).
struct MaskPlacement {
  const CoverageMask* mask;
  int x, y;
};

}  // namespace vx::gdip
