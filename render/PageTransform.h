// Where a page lands on its canvas: the canvas size and the device transformation of a rendering
// walk for each of the four rotations.
#pragma once

#include <cstdint>

#include "core/uPDFMatrix.h"

namespace vx {

struct TPageGeometry {
  float Left = 0, Right = 0, Top = 0, Bottom = 0;  // the page box; Top is the larger y
  float Width = 0, Height = 0;                     // |Right - Left|, |Bottom - Top|
};

// Ceil(v), clamped to the 32-bit range (0 for NaN).
int32_t CeilToInt(double v);

// Canvas pixels of the page at DPI, exchanged for 90 and 270.
void PageCanvasSize(const TPageGeometry& Page, float DPI, int32_t Rotation, int32_t& Width, int32_t& Height);

// Page space to device pixels at DPI (s = DPI / 72), rotated clockwise by Rotation (0, 90, 180
// or 270), with the page shifted by (OffsetX, OffsetY) points on the canvas.
TPDFMatrix PageDeviceTransformation(const TPageGeometry& Page, float DPI, int32_t Rotation, float OffsetX,
                                    float OffsetY);

}  // namespace vx
