// A bitmap prepared as a cairo drawing source, kept with the bitmap until its pixels change.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdiplus/CairoLibrary.h"
#include "platform/gdiplus/PixelMemory.h"

namespace vx::gdip {

struct SourceCache {
  SourceCache() = default;
  SourceCache(const SourceCache&) = delete;
  SourceCache& operator=(const SourceCache&) = delete;
  ~SourceCache() {
    if (surface != nullptr) {
      Cairo().cairo_surface_finish(surface);  // recordings that refer to it take their own copy now
      Cairo().cairo_surface_destroy(surface);
    }
  }

  cairo_surface_t* surface = nullptr;  // ARGB32 over `pixels`, or over the bitmap itself (PARGB)
  PixelBytes pixels;
  uint64_t version = 0;                // the bitmap version it was made from
  int32_t reduceX = 1, reduceY = 1;    // bitmap pixels averaged into one surface pixel
};

}  // namespace vx::gdip
