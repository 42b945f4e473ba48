// Small solid polygons (the flat pieces of mesh shadings) rasterised with antialiasing and
// blended straight into 32-bit pixels under a rectangular clip, without cairo's set-up per fill.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdiplus/DevicePath.h"
#include "platform/gdiplus/MaskBlend.h"

namespace vx::gdip {

// Points a piece may have; longer polygons go through the general fill.
inline constexpr int32_t kMaxPiecePoints = 16;

class PieceFiller {
 public:
  // Fills the polygon `pts` (device pixels, even-odd) with `solid` (premultiplied) over the
  // target inside `clip`; without antialiasing the pixels whose centres are inside. Non-finite
  // points draw nothing.
  void Fill(const PixelTarget& target, const PixelBox& clip, uint32_t solid, const DPoint* pts, int32_t count,
            bool antialiased);

 private:
  std::vector<uint8_t> mask_;   // coverage of the piece's pixels, reused
  std::vector<float> cov_;      // partial coverage of one row
  std::vector<int32_t> run_;    // whole-pixel runs of one row, as differences
};

}  // namespace vx::gdip
