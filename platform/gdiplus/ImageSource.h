// Images as cairo sources: bitmaps (premultiplied ARGB32, cached with the bitmap) and
// recorded metafiles, plus the adjusted copies that colour keys and colour matrices need.
#pragma once

#include "platform/gdiplus/CairoLibrary.h"
#include "platform/gdiplus/DevicePath.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/Image.h"
#include "platform/gdiplus/ImageAttributes.h"

namespace vx::gdip {

// Largest side cairo's image surfaces take.
inline constexpr int32_t kMaxSurfaceSide = 32767;

class ImageSource {
 public:
  ImageSource() = default;
  ImageSource(const ImageSource&) = delete;
  ImageSource& operator=(const ImageSource&) = delete;
  ImageSource(ImageSource&& o) noexcept { *this = std::move(o); }
  ImageSource& operator=(ImageSource&& o) noexcept;
  ~ImageSource() { Reset(); }
  void Reset();

  cairo_surface_t* surface = nullptr;  // one reference held
  int32_t width = 0, height = 0;       // image size in pixels
  double originX = 0, originY = 0;     // surface coordinates of image pixel (0, 0)
  DBox span;                           // the part of the image (image pixels) the surface holds
  double scaleX = 1, scaleY = 1;       // image pixels per surface pixel (a reduced copy)
  bool raster = true;                  // false for recordings
};

// The pixels of `image` as a source. A bitmap too large for cairo is taken in part, the part
// of `need` (image pixels) with a pixel of margin, when that is small enough; otherwise such
// bitmaps give OutOfMemory. A bitmap asked for with Reduce factors above 1 comes as a copy in
// which each block of ReduceX x ReduceY pixels is averaged into one (cached with the bitmap).
Status AcquireImageSource(Image* image, ImageSource* out, const DBox* need = nullptr, int32_t ReduceX = 1,
                          int32_t ReduceY = 1);
// Frees what AcquireImageSource keeps with a bitmap for its next use (a converted or reduced
// copy): for a bitmap that may not be drawn again. The next use makes it anew.
void ReleaseImageSource(Image* image);
// Largest factor AcquireImageSource reduces by along one side.
inline constexpr int32_t kMaxSourceReduction = 128;
// A copy of the span of `in` as a premultiplied ARGB32 image, with the colour key and then the
// colour matrix applied where given.
Status RasterCopy(const ImageSource& in, const ImageAttributes::Key* key, const ColorMatrix* matrix,
                  ImageSource* out);

}  // namespace vx::gdip
