#include "render/TileLayout.h"

#include <algorithm>
#include <cmath>

namespace vx {

bool TTileLayoutMaker::Make(float XStep, float YStep, const TRectF& BBox, const TPDFMatrix& PatternToDevice,
                            TTileLayout& Layout, int64_t Budget) {
  const double xs = std::abs(double(XStep)), ys = std::abs(double(YStep));
  if (!(xs > 0) || !(ys > 0) || !std::isfinite(xs) || !std::isfinite(ys)) return false;
  const double bx0 = std::min(BBox.Left, BBox.Right), bx1 = std::max(BBox.Left, BBox.Right);
  const double by0 = std::min(BBox.Top, BBox.Bottom), by1 = std::max(BBox.Top, BBox.Bottom);
  if (!(bx1 > bx0) || !(by1 > by0) || !std::isfinite(bx1 - bx0) || !std::isfinite(by1 - by0)) return false;
  const TPDFMatrix& m = PatternToDevice;
  // Device pixels per unit along each axis of pattern space.
  const double ux = std::hypot(double(m.a), double(m.b)), uy = std::hypot(double(m.c), double(m.d));
  const double det = double(m.a) * m.d - double(m.b) * m.c;
  if (!(ux > 0) || !(uy > 0) || det == 0 || !std::isfinite(ux * uy)) return false;

  double w = std::max(1.0, std::round(xs * ux)), h = std::max(1.0, std::round(ys * uy));
  Layout.Reduced = false;
  const double scale = std::min({1.0, std::sqrt(double(std::max<int64_t>(Budget, 1)) / (w * h)), MaxSide / w, MaxSide / h});
  if (scale < 1.0) {
    w = std::max(1.0, std::floor(w * scale));
    h = std::max(1.0, std::floor(h * scale));
    Layout.Reduced = true;
  }
  const double side = std::max(w, h);
  Layout.Oversample = side <= SmallSide ? 4 : side <= 2 * SmallSide ? 2 : 1;
  Layout.Width = int32_t(w);
  Layout.Height = int32_t(h);
  Layout.TileToPattern = MakeMatrix(float(xs / w), 0, 0, float(ys / h), float(bx0), float(by0));
  // A copy at -i steps reaches the tile while its box's far side passes the tile's near side.
  auto first = [](double extent, double step) {
    const double n = std::ceil(extent / step) - 1;
    return -int32_t(std::min<double>(MaxCopies - 1, std::max(0.0, n)));
  };
  Layout.FirstX = first(bx1 - bx0, xs);
  Layout.FirstY = first(by1 - by0, ys);
  return true;
}

bool TTileLayoutMaker::MakeCopies(float XStep, float YStep, const TRectF& BBox, const TPDFMatrix& PatternToDevice,
                                  TTileLayout& Layout, TTileCopies& Copies, int64_t Budget) {
  const TPDFMatrix& m = PatternToDevice;
  const double a = m.a, b = m.b, c = m.c, d = m.d;
  const double ux = std::hypot(a, b), uy = std::hypot(c, d);
  if (!(ux > 0) || !(uy > 0) || !std::isfinite(ux * uy) || !(std::abs(m.e) < 1e12f) || !(std::abs(m.f) < 1e12f))
    return false;
  const bool straight = std::abs(b) <= 1e-3 * ux && std::abs(c) <= 1e-3 * uy;
  const bool swapped = std::abs(a) <= 1e-3 * ux && std::abs(d) <= 1e-3 * uy;
  if (straight || swapped) return false;
  const double xs = XStep, ys = YStep;
  const double cellArea = std::abs(a * d - b * c) * std::abs(xs * ys);
  if (!std::isfinite(cellArea) || cellArea < MinCopyArea) return false;
  const TRectF box = NormalizeRectF(BBox);
  if (!(box.Right > box.Left) || !(box.Bottom > box.Top)) return false;
  if (double(box.Right) - box.Left > std::abs(xs) * 1.001 || double(box.Bottom) - box.Top > std::abs(ys) * 1.001)
    return false;
  double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;
  for (const double x : {double(box.Left), double(box.Right)})
    for (const double y : {double(box.Top), double(box.Bottom)}) {
      bx0 = std::min(bx0, x * a + y * c);
      bx1 = std::max(bx1, x * a + y * c);
      by0 = std::min(by0, x * b + y * d);
      by1 = std::max(by1, x * b + y * d);
    }
  // The bitmap holds the cell for a copy at a whole device pixel.
  const double fx = 0, fy = 0;
  const double left = std::floor(bx0 + fx), top = std::floor(by0 + fy);
  const double w = std::ceil(bx1 + fx) - left, h = std::ceil(by1 + fy) - top;
  if (!std::isfinite(w * h) || w < 1 || h < 1 || w > MaxSide || h > MaxSide || w * h > double(Budget) ||
      w * h > MaxOverlap * cellArea)
    return false;
  Layout = TTileLayout{};
  Layout.Width = int32_t(w);
  Layout.Height = int32_t(h);
  const double side = std::max(w, h);
  Layout.Oversample = side <= SmallSide ? 4 : side <= 2 * SmallSide ? 2 : 1;
  const double det = a * d - b * c, ex = fx - left, ey = fy - top;
  Layout.TileToPattern = MakeMatrix(float(d / det), float(-b / det), float(-c / det), float(a / det),
                                    float(-(ex * d - ey * c) / det), float(-(ey * a - ex * b) / det));
  Copies.OriginX = m.e;
  Copies.OriginY = m.f;
  Copies.Left = int64_t(left);
  Copies.Top = int64_t(top);
  Copies.Step1X = a * xs;
  Copies.Step1Y = b * xs;
  Copies.Step2X = c * ys;
  Copies.Step2Y = d * ys;
  return true;
}

}  // namespace vx
