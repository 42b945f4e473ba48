// Paths: figures of lines and cubic Bezier curves, each open or closed, and a fill mode.
// Points and types follow the model's encoding: a figure starts with PathPointTypeStart, curves
// take three PathPointTypeBezier points, and PathPointTypeCloseSubpath marks a closed figure's
// last point.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdiplus/GdiPlusEnums.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/LastStatus.h"
#include "platform/gdiplus/Matrix.h"

namespace vx::gdip {

class GraphicsPath : public LastStatus {
 public:
  explicit GraphicsPath(FillMode mode = FillModeAlternate) : fillMode_(mode) {}
  GraphicsPath(const GraphicsPath&) = default;
  GraphicsPath& operator=(const GraphicsPath&) = default;

  std::unique_ptr<GraphicsPath> Clone() const { return std::make_unique<GraphicsPath>(*this); }

  // Empties the path; the fill mode returns to alternate.
  Status Reset();
  FillMode GetFillMode() const { return fillMode_; }
  Status SetFillMode(FillMode mode);

  // The next point added begins a new figure.
  Status StartFigure();
  Status CloseFigure();
  Status CloseAllFigures();

  // Lines and curves join the open figure: when its last point differs from the first point
  // given, a line to that point comes first.
  Status AddLine(float x1, float y1, float x2, float y2);
  Status AddLine(const PointF& p1, const PointF& p2) { return AddLine(p1.X, p1.Y, p2.X, p2.Y); }
  Status AddLines(const PointF* points, int32_t count);
  Status AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
  Status AddBezier(const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4) {
    return AddBezier(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y);
  }
  // Closed figures of their own. Negative sizes are kept (the figure runs the other way).
  Status AddRectangle(const RectF& rect);
  Status AddEllipse(float x, float y, float width, float height);
  Status AddEllipse(const RectF& rect) { return AddEllipse(rect.X, rect.Y, rect.Width, rect.Height); }
  Status AddPolygon(const PointF* points, int32_t count);
  Status AddPath(const GraphicsPath* path, bool connect);

  Status Transform(const Matrix* matrix);
  // Bounds of the points (control points included), optionally through `matrix`.
  Status GetBounds(RectF* bounds, const Matrix* matrix = nullptr) const;
  Status GetLastPoint(PointF* point) const;

  int32_t GetPointCount() const { return int32_t(points_.size()); }
  const std::vector<PointF>& Points() const { return points_; }
  const std::vector<uint8_t>& Types() const { return types_; }

 private:
  bool FigureOpen() const { return !newFigure_ && !points_.empty(); }
  // Continues the open figure at (x, y), or starts a figure there.
  void Join(float x, float y);
  void Append(float x, float y, uint8_t type) {
    points_.emplace_back(x, y);
    types_.push_back(type);
  }

  std::vector<PointF> points_;
  std::vector<uint8_t> types_;
  FillMode fillMode_ = FillModeAlternate;
  bool newFigure_ = true;
};

}  // namespace vx::gdip
