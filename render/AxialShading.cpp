// Axial shadings: the clip bounds split into the parts before, along and after the axis; the
// part along it is filled with a 100-stop linear gradient, the others with the end colours
// when they are extended.
#include <array>
#include <string>

#include "render/AxialRegions.h"
#include "render/ShadingDraw.h"
#include "render/ShadingEntries.h"
#include "render/uGDIPDrawing.h"

namespace vx {

void DrawAxialShading(TShadingDraw& Draw) {
  TGDIPRendering& be = Draw.BE;
  float coords[4] = {0, 0, 0, 0};
  ReadNumberArray(Draw.Shading, "Coords", coords, 4);
  const TPointF a = TransformPoint(Draw.CTM, TPointF{coords[0], coords[1]});
  const TPointF b = TransformPoint(Draw.CTM, TPointF{coords[2], coords[3]});
  const TGPPointF p0(a.X, a.Y), p1(b.X, b.Y);
  if (!Draw.Shading->FindValueByKeyName("Function", true) || (p0.X == p1.X && p0.Y == p1.Y)) {
    ShowError("DrawShading Error: bad Coords values");
    return;
  }
  if (!Draw.Colors.HasFunction()) return;

  const TAxialRegions regions = BuildAxialRegions(p0, p1, Draw.Bounds);
  if (Draw.ExtendStart && regions.BgnRgn) {
    if (regions.BgnRgn->Count() > 2)
      be.FillPolygon(Draw.Colors.GetShadingColor(0), *regions.BgnRgn);
    else
      ShowError("DrawShading Error: BgnRgn has less than 2 points");
  }
  if (regions.CurRgn && regions.CurRgn->Count() == 4) {
    constexpr int32_t kStops = 100;
    std::array<gdip::Color, kStops> colors;
    std::array<float, kStops> positions;
    positions[0] = 0;
    colors[0] = ToGPColor(Draw.Colors.GetShadingColor(0));
    for (int32_t k = 2; k <= kStops; ++k) {
      positions[size_t(k - 1)] = float(k) / kStops;
      colors[size_t(k - 1)] = ToGPColor(Draw.Colors.GetShadingColor(float(k) / kStops));
    }
    gdip::LinearGradientBrush brush(p0, p1, colors[0], colors[kStops - 1]);
    brush.SetInterpolationColors(colors.data(), positions.data(), kStops);
    // Mirrored beyond the ends, so that the pixels on the band's edges keep the end colours.
    brush.SetWrapMode(gdip::WrapModeTileFlipXY);
    be.FillPolygon(brush, *regions.CurRgn);
  } else if (regions.CurRgn) {
    ShowError("DrawShading error: CurRgn must include 4 points. Gets: " + std::to_string(regions.CurRgn->Count()));
  } else {
    ShowError("DrawShading error: CurRgn not assigned");
  }
  if (Draw.ExtendEnd && regions.EndRgn) {
    if (regions.EndRgn->Count() > 2)
      be.FillPolygon(Draw.Colors.GetShadingColor(1), *regions.EndRgn);
    else
      ShowError("DrawShading Error: EndRgn has less than 2 points");
  }
  be.ResetPath();
}

}  // namespace vx
