#include "render/PageTransform.h"

#include <cmath>

#include "core/Numbers.h"

namespace vx {

int32_t CeilToInt(double v) { return TruncToInt(std::ceil(v)); }

void PageCanvasSize(const TPageGeometry& Page, float DPI, int32_t Rotation, int32_t& Width, int32_t& Height) {
  Width = CeilToInt(double(Page.Width) * DPI / 72.0);
  Height = CeilToInt(double(Page.Height) * DPI / 72.0);
  if (Rotation == 90 || Rotation == 270) std::swap(Width, Height);
}

TPDFMatrix PageDeviceTransformation(const TPageGeometry& Page, float DPI, int32_t Rotation, float OffsetX,
                                    float OffsetY) {
  const float s = DPI / 72.0f;
  const float L = Page.Left, T = Page.Top, W = Page.Width, H = Page.Height;
  const float OX = OffsetX, OY = OffsetY;
  switch (Rotation) {
    case 90:
      return MakeMatrix(0, s, s, 0, s * (H - T + OX), s * (OY - L));
    case 180:
      return MakeMatrix(-s, 0, 0, s, s * (W + L + OX), s * (H - T + OY));
    case 270:
      return MakeMatrix(0, -s, -s, 0, s * (T + OX), s * (L + W + OY));
    default:
      return MakeMatrix(s, 0, 0, -s, s * (OX - L), s * (T + OY));
  }
}

}  // namespace vx
