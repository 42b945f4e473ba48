#include "platform/gdiplus/GraphicsPath.h"

#include <algorithm>
#include <cmath>

namespace vx::gdip {
namespace {

// Control-point distance of a quarter circle drawn as one cubic.
constexpr double kKappa = 0.5522847498307936;

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

Status GraphicsPath::Reset() {
  points_.clear();
  types_.clear();
  fillMode_ = FillModeAlternate;
  newFigure_ = true;
  return Ok;
}

Status GraphicsPath::SetFillMode(FillMode mode) {
  if (mode != FillModeAlternate && mode != FillModeWinding) return Report(InvalidParameter);
  fillMode_ = mode;
  return Ok;
}

Status GraphicsPath::StartFigure() {
  newFigure_ = true;
  return Ok;
}

Status GraphicsPath::CloseFigure() {
  if (!points_.empty() && (types_.back() & PathPointTypeCloseSubpath) == 0 && !newFigure_)
    types_.back() |= PathPointTypeCloseSubpath;
  newFigure_ = true;
  return Ok;
}

Status GraphicsPath::CloseAllFigures() {
  for (size_t i = 1; i <= types_.size(); ++i) {
    // The last point of each figure: the end, or the point before a start.
    if (i == types_.size() || (types_[i] & PathPointTypePathTypeMask) == PathPointTypeStart)
      types_[i - 1] |= PathPointTypeCloseSubpath;
  }
  newFigure_ = true;
  return Ok;
}

void GraphicsPath::Join(float x, float y) {
  if (FigureOpen()) {
    const PointF& last = points_.back();
    if (last.X != x || last.Y != y) Append(x, y, PathPointTypeLine);
  } else {
    Append(x, y, PathPointTypeStart);
    newFigure_ = false;
  }
}

Status GraphicsPath::AddLine(float x1, float y1, float x2, float y2) {
  Join(x1, y1);
  Append(x2, y2, PathPointTypeLine);
  return Ok;
}

Status GraphicsPath::AddLines(const PointF* points, int32_t count) {
  if (points == nullptr || count <= 0) return Report(InvalidParameter);
  Join(points[0].X, points[0].Y);
  for (int32_t i = 1; i < count; ++i) Append(points[i].X, points[i].Y, PathPointTypeLine);
  return Ok;
}

Status GraphicsPath::AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                               float y4) {
  Join(x1, y1);
  Append(x2, y2, PathPointTypeBezier);
  Append(x3, y3, PathPointTypeBezier);
  Append(x4, y4, PathPointTypeBezier);
  return Ok;
}

Status GraphicsPath::AddRectangle(const RectF& r) {
  newFigure_ = true;
  Append(r.X, r.Y, PathPointTypeStart);
  Append(r.X + r.Width, r.Y, PathPointTypeLine);
  Append(r.X + r.Width, r.Y + r.Height, PathPointTypeLine);
  Append(r.X, r.Y + r.Height, PathPointTypeLine | PathPointTypeCloseSubpath);
  return Ok;
}

Status GraphicsPath::AddEllipse(float x, float y, float w, float h) {
  const double rx = w / 2.0, ry = h / 2.0, cx = x + rx, cy = y + ry;
  const double kx = rx * kKappa, ky = ry * kKappa;
  auto P = [](double px, double py) { return PointF(float(px), float(py)); };
  // Four quarter arcs from the right-most point, clockwise on a y-down device.
  const PointF pts[13] = {P(cx + rx, cy),      P(cx + rx, cy + ky), P(cx + kx, cy + ry),
                          P(cx, cy + ry),      P(cx - kx, cy + ry), P(cx - rx, cy + ky),
                          P(cx - rx, cy),      P(cx - rx, cy - ky), P(cx - kx, cy - ry),
                          P(cx, cy - ry),      P(cx + kx, cy - ry), P(cx + rx, cy - ky),
                          P(cx + rx, cy)};
  newFigure_ = true;
  Append(pts[0].X, pts[0].Y, PathPointTypeStart);
  for (int i = 1; i < 13; ++i) Append(pts[i].X, pts[i].Y, PathPointTypeBezier);
  types_.back() |= PathPointTypeCloseSubpath;
  return Ok;
}

Status GraphicsPath::AddPolygon(const PointF* points, int32_t count) {
  if (points == nullptr || count < 3) return Report(InvalidParameter);
  newFigure_ = true;
  Append(points[0].X, points[0].Y, PathPointTypeStart);
  for (int32_t i = 1; i < count; ++i) Append(points[i].X, points[i].Y, PathPointTypeLine);
  types_.back() |= PathPointTypeCloseSubpath;
  return Ok;
}

Status GraphicsPath::AddPath(const GraphicsPath* path, bool connect) {
  if (path == nullptr) return Report(InvalidParameter);
  if (path->points_.empty()) return Ok;
  std::vector<PointF> pts = path->points_;  // `path` may be this path
  std::vector<uint8_t> types = path->types_;
  size_t first = points_.size();
  if (!connect || !FigureOpen() || (types[0] & PathPointTypeCloseSubpath)) newFigure_ = true;
  bool join = !newFigure_;
  points_.insert(points_.end(), pts.begin(), pts.end());
  types_.insert(types_.end(), types.begin(), types.end());
  if (join) types_[first] = uint8_t((types_[first] & ~PathPointTypePathTypeMask) | PathPointTypeLine);
  newFigure_ = (types_.back() & PathPointTypeCloseSubpath) != 0;
  return Ok;
}

Status GraphicsPath::Transform(const Matrix* matrix) {
  if (matrix == nullptr) return Report(InvalidParameter);
  if (!points_.empty()) matrix->TransformPoints(points_.data(), int32_t(points_.size()));
  return Ok;
}

Status GraphicsPath::GetBounds(RectF* bounds, const Matrix* matrix) const {
  if (bounds == nullptr) return Report(InvalidParameter);
  if (points_.empty()) {
    *bounds = RectF();
    return Ok;
  }
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const PointF& p : points_) {
    double x = p.X, y = p.Y;
    if (matrix) matrix->Value().Apply(x, y);
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  if (!Finite(float(x0)) || !Finite(float(y0)) || !Finite(float(x1)) || !Finite(float(y1)))
    return Report(ValueOverflow);
  *bounds = RectF(float(x0), float(y0), float(x1 - x0), float(y1 - y0));
  return Ok;
}

Status GraphicsPath::GetLastPoint(PointF* point) const {
  if (point == nullptr || points_.empty()) return Report(InvalidParameter);
  *point = points_.back();
  return Ok;
}

}  // namespace vx::gdip
