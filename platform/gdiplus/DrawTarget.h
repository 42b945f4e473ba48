// What a graphics draws on: a cairo surface over a bitmap (directly for PARGB, through a copy
// written back for 24 bpp and ARGB), over a DC's pixels, over a metafile's recording, or over
// nothing (the screen).
#pragma once

#include <cairo.h>

#include <memory>

#include "platform/gdiplus/DeviceContext.h"
#include "platform/gdiplus/DevicePath.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/Image.h"

namespace vx::gdip {

// Widest and tallest target drawn on; targets beyond cairo's own limit are drawn in tiles.
inline constexpr int32_t kMaxTargetSide = 1 << 18;

// Whether a target of Width x Height pixels can be drawn on (sides from 1 to kMaxTargetSide).
inline bool IsDrawableSize(int64_t Width, int64_t Height) {
  return Width >= 1 && Height >= 1 && Width <= kMaxTargetSide && Height <= kMaxTargetSide;
}

class DrawTarget {
 public:
  virtual ~DrawTarget();
  DrawTarget(const DrawTarget&) = delete;
  DrawTarget& operator=(const DrawTarget&) = delete;

  cairo_surface_t* Surface() const { return surface_; }
  // Before drawing: brings the surface up to date; false when the target has gone away.
  virtual bool Begin() { return surface_ != nullptr; }
  // After drawing.
  virtual void End() {}
  // Makes the target's own memory hold everything drawn.
  virtual void Flush() {}
  // The device area that holds pixels; `bounded` false for a recording without bounds.
  virtual DBox Area(bool* bounded) const = 0;
  // Recordings keep geometry as drawn; pixel placement happens when they are played.
  virtual bool IsVector() const { return false; }
  virtual float DpiX() const { return 96.0f; }
  virtual float DpiY() const { return 96.0f; }
  // A new DC over the target (freed with DeleteDC), or the screen's DC.
  virtual HDC MakeDC() = 0;

 protected:
  DrawTarget() = default;
  cairo_surface_t* surface_ = nullptr;
};

// A target on an image (bitmap or metafile being recorded) or a DC. Indexed bitmaps give
// InvalidParameter; bitmaps cairo cannot take give OutOfMemory.
Status MakeImageTarget(Image* image, std::unique_ptr<DrawTarget>* out);
Status MakeDCTarget(HDC hdc, std::unique_ptr<DrawTarget>* out);

}  // namespace vx::gdip
