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

}  // namespace vx
