// What a graphics draws on: a cairo surface over a bitmap (directly for PARGB, through a copy
// written back for 24 bpp and ARGB), over a DC's pixels, over a metafile's recording, or over
// nothing (the screen).
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/gdiplus/CairoLibrary.h"
#include "platform/gdiplus/DeviceContext.h"
#include "platform/gdiplus/DevicePath.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/Image.h"
#include "platform/gdiplus/ImageSource.h"
#include "platform/gdiplus/MetafileRecords.h"

namespace vx::gdip {

// Widest and tallest target drawn on; targets beyond cairo's own limit are drawn in tiles.
inline constexpr int32_t kMaxTargetSide = 1 << 18;

// Whether a target of Width x Height pixels can be drawn on (sides from 1 to kMaxTargetSide).
inline bool IsDrawableSize(int64_t Width, int64_t Height) {
  return Width >= 1 && Height >= 1 && Width <= kMaxTargetSide && Height <= kMaxTargetSide;
}

// One surface of a target, over the device pixels from (x, y) on (its device offset is set).
struct DrawTile {
  cairo_surface_t* surface = nullptr;
  int32_t x = 0, y = 0;
};

class DrawTarget {
 public:
  virtual ~DrawTarget();
  DrawTarget(const DrawTarget&) = delete;
  DrawTarget& operator=(const DrawTarget&) = delete;

  // The surfaces every drawing goes to: one, or tiles of at most kMaxSurfaceSide a side for a
  // target beyond cairo's limit. Empty when the target could not be made.
  const std::vector<DrawTile>& Tiles() const { return tiles_; }
  // Before drawing: brings the surface up to date; false when the target has gone away.
  virtual bool Begin() { return !tiles_.empty(); }
  // After drawing.
  virtual void End() {}
  // Makes the target's own memory hold everything drawn.
  virtual void Flush() {}
  // The device area that holds pixels; `bounded` false for a recording without bounds.
  virtual DBox Area(bool* bounded) const = 0;
  // Recordings keep geometry as drawn; pixel placement happens when they are played.
  virtual bool IsVector() const { return false; }
  // The metafile records kept beside the drawing, for the graphics recording the metafile.
  virtual MetafileRecords* Records() { return nullptr; }
  virtual float DpiX() const { return 96.0f; }
  virtual float DpiY() const { return 96.0f; }
  // A new DC over the target (freed with DeleteDC), or the screen's DC.
  virtual HDC MakeDC() = 0;

 protected:
  DrawTarget() = default;
  // Tiles covering Width x Height pixels, each surface made by Make(x, y, w, h); false (and no
  // tiles) when one cannot be made.
  template <class F>
  bool MakeTiles(int32_t Width, int32_t Height, F&& Make) {
    for (int32_t y = 0; y < Height; y += kMaxSurfaceSide) {
      for (int32_t x = 0; x < Width; x += kMaxSurfaceSide) {
        cairo_surface_t* s = Make(x, y, std::min(kMaxSurfaceSide, Width - x), std::min(kMaxSurfaceSide, Height - y));
        if (s == nullptr || Cairo().cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
          Cairo().cairo_surface_destroy(s);
          DropTiles();
          return false;
        }
        Cairo().cairo_surface_set_device_offset(s, -x, -y);
        tiles_.push_back({s, x, y});
      }
    }
    return !tiles_.empty();
  }
  void DropTiles();
  std::vector<DrawTile> tiles_;
};

// A target on an image (bitmap or metafile being recorded) or a DC. Indexed bitmaps give
// InvalidParameter; bitmaps cairo cannot take give OutOfMemory.
Status MakeImageTarget(Image* image, std::unique_ptr<DrawTarget>* out);
Status MakeDCTarget(HDC hdc, std::unique_ptr<DrawTarget>* out);

}  // namespace vx::gdip
