// Stroking: the pen built from the line style and shaped by the content's CTM.
#include <algorithm>
#include <cmath>

#include "render/GDIPRendering.h"

namespace vx {
namespace {

// Largest stretch of the linear part of M.
double MaxStretch(const gdip::Affine& M) {
  const double s = M.a * M.a + M.b * M.b + M.c * M.c + M.d * M.d;
  const double det = M.Det();
  return std::sqrt((s + std::sqrt(std::max(0.0, s * s - 4 * det * det))) / 2);
}

}  // namespace

void TGDIPRendering::StrokePath(float PenScaleX, float PenScaleY) {
  StrokeWithPen({PenScaleX, 0, 0, PenScaleY, 0, 0});
}

void TGDIPRendering::StrokePath(const TPDFMatrix& PenMatrix) {
  StrokeWithPen({PenMatrix.a, PenMatrix.b, PenMatrix.c, PenMatrix.d, 0, 0});
}

float TGDIPRendering::DashScaleFor(float LineWidth) {
  const float width = std::isfinite(LineWidth) ? std::abs(LineWidth) : 0.0f;
  const float scale = width > 0 ? 1.0f / width : 1.0f;
  return std::isfinite(scale) ? scale : 1.0f;
}

bool TGDIPRendering::IsThinLine(const gdip::Affine& PenShape) const {
  const double width = std::isfinite(FLineWidth) ? std::abs(double(FLineWidth)) : 0.0;
  return !PenShape.IsInvertible() || width * MaxStretch(gdip::Then(PenShape, FWorld)) < FMinLineWidth;
}

bool TGDIPRendering::IsThinLine(const TPDFMatrix& PenMatrix) const {
  return IsThinLine(gdip::Affine{PenMatrix.a, PenMatrix.b, PenMatrix.c, PenMatrix.d, 0, 0});
}

void TGDIPRendering::StrokeWithPen(const gdip::Affine& PenShape) {
  if (!CanDraw()) return;
  gdip::Pen& pen = FPen;
  pen.SetColor(ToGPColor(FStrokeColor));
  pen.SetBrush(FStrokeBrush);
  pen.ResetTransform();
  pen.SetDashStyle(gdip::DashStyleSolid);
  pen.SetDashOffset(0);

  // The line width in user space; the pen's shape maps it into the world. A pen that covers
  // less than a device pixel, or whose shape has no area, is the one-pixel line; with a minimum
  // width below a pixel a thinner pen is widened to it.
  double width = std::isfinite(FLineWidth) ? std::abs(double(FLineWidth)) : 0.0;
  const bool thin = IsThinLine(PenShape);
  const bool hairline = thin && (FMinLineWidth >= 1 || !PenShape.IsInvertible());
  if (thin && !hairline) width = FMinLineWidth / MaxStretch(gdip::Then(PenShape, FWorld));
  // A dash entry is DashScaleFor's inverse in user length (a line width, or 1 for a line of no
  // width). The pen measures dashes in its own space, which is user space: in pen widths for a
  // shaped pen, in device pixels (at the pen's mean stretch) for the one-pixel line.
  const double entryLength = 1.0 / DashScaleFor(FLineWidth);
  double dashUnit = 1.0;
  if (hairline) {
    pen.SetWidth(0);
    const gdip::Affine toDevice = gdip::Then(PenShape, FWorld);
    dashUnit = entryLength * std::sqrt(std::abs(toDevice.Det()));
  } else {
    const gdip::Matrix shape(PenShape);
    pen.SetTransform(&shape);
    pen.SetWidth(float(width));
    dashUnit = entryLength / width;
  }

  if (FHasDashArray && !FLineDashArray.empty()) {
    FDashScratch.resize(FLineDashArray.size());
    for (size_t i = 0; i < FLineDashArray.size(); ++i) FDashScratch[i] = float(FLineDashArray[i] * dashUnit);
    // Patterns the layer refuses (negative, all zero, not finite) leave the line solid.
    if (pen.SetDashPattern(FDashScratch.data(), int32_t(FDashScratch.size())) == gdip::Ok && FLineDashPhase != 0)
      pen.SetDashOffset(float(FLineDashPhase * dashUnit));
  }

  // Codes other than 0, 1 and 2 keep the pen's defaults: mitred joins up to 10, flat caps.
  pen.SetLineJoin(gdip::LineJoinMiter);
  pen.SetMiterLimit(10.0f);
  switch (FLineJoinStyle) {
    case 0: pen.SetMiterLimit(FMiterLimit); break;
    case 1: pen.SetLineJoin(gdip::LineJoinRound); break;
    case 2: pen.SetLineJoin(gdip::LineJoinBevel); break;
    default: break;
  }
  switch (FLineCapStyle) {
    case 1: pen.SetLineCap(gdip::LineCapRound, gdip::LineCapRound, gdip::DashCapFlat); break;
    case 2: pen.SetLineCap(gdip::LineCapSquare, gdip::LineCapSquare, gdip::DashCapFlat); break;
    default: pen.SetLineCap(gdip::LineCapFlat, gdip::LineCapFlat, gdip::DashCapFlat); break;
  }
  FGPGraphics->DrawPath(&pen, FPath.get());
}

}  // namespace vx
