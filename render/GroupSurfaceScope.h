// The scope in which a bitmap of the rasterizer's own (a group, a layer, a glyph raster) is the
// canvas drawn on.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "render/uRasterizer.h"

namespace vx {

// Makes a group bitmap the drawing target for its lifetime: its own back end under the
// target's transformation shifted to the group's area, and the target's clip.
class TGroupSurfaceScope {
 public:
  TGroupSurfaceScope(TPostScriptRasterizer& R, std::unique_ptr<TGDIPRendering>& BackEnd, gdip::Bitmap* Surface,
                     int64_t Bytes)
      : FR(R), FBackEnd(BackEnd) {
    std::swap(FR.FGDIPRendering, FBackEnd);
    std::swap(FR.FGroupSurface, Surface);
    FOuterSurface = Surface;
    FOuterBackEnd = FR.FGroupBackEnd;
    FR.FGroupBackEnd = FR.FGDIPRendering.get();
    FOuterWidth = FR.FCanvasWidth;
    FOuterHeight = FR.FCanvasHeight;
    FR.FCanvasWidth = int32_t(FR.FGroupSurface->GetWidth());
    FR.FCanvasHeight = int32_t(FR.FGroupSurface->GetHeight());
    FR.FGroupBytes += Bytes;
    FBytes = Bytes;
  }
  ~TGroupSurfaceScope() {
    std::swap(FR.FGDIPRendering, FBackEnd);
    FR.FGroupSurface = FOuterSurface;
    FR.FGroupBackEnd = FOuterBackEnd;
    FR.FCanvasWidth = FOuterWidth;
    FR.FCanvasHeight = FOuterHeight;
    FR.FGroupBytes -= FBytes;
  }
  TGroupSurfaceScope(const TGroupSurfaceScope&) = delete;
  TGroupSurfaceScope& operator=(const TGroupSurfaceScope&) = delete;

 private:
  TPostScriptRasterizer& FR;
  std::unique_ptr<TGDIPRendering>& FBackEnd;
  gdip::Bitmap* FOuterSurface = nullptr;
  TGDIPRendering* FOuterBackEnd = nullptr;
  int32_t FOuterWidth = 0, FOuterHeight = 0;
  int64_t FBytes = 0;
};

}  // namespace vx
