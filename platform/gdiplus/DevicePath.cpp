#include "platform/gdiplus/DevicePath.h"

#include <algorithm>
#include <cmath>

namespace vx::gdip {
namespace {

constexpr uint8_t Kind(uint8_t t) { return t & PathPointTypePathTypeMask; }

// The figures of a path: [begin, end) index ranges.
template <class F>
void ForEachFigure(const std::vector<uint8_t>& types, F&& f) {
  size_t n = types.size(), i = 0;
  while (i < n) {
    size_t b = i++;
    while (i < n && Kind(types[i]) != PathPointTypeStart) ++i;
    f(b, i, (types[i - 1] & PathPointTypeCloseSubpath) != 0);
  }
}

void AddBounds(DBox& box, bool& first, double x, double y) {
  if (first) {
    box = {x, y, x, y};
    first = false;
    return;
  }
  box.x0 = std::min(box.x0, x);
  box.y0 = std::min(box.y0, y);
  box.x1 = std::max(box.x1, x);
  box.y1 = std::max(box.y1, y);
}

void ComputeBounds(DevicePath& p) {
  bool first = true;
  p.bounds = DBox{};
  for (const DPoint& q : p.pts) AddBounds(p.bounds, first, q.x, q.y);
}

// Appends the cubic from `p0` (already in `out`) as line segments within about `tol`.
void FlattenCubic(const DPoint p0, const DPoint& p1, const DPoint& p2, const DPoint& p3, double tol,
                  int maxSegments, std::vector<DPoint>& out) {
  double ddx = std::max(std::abs(p0.x - 2 * p1.x + p2.x), std::abs(p1.x - 2 * p2.x + p3.x));
  double ddy = std::max(std::abs(p0.y - 2 * p1.y + p2.y), std::abs(p1.y - 2 * p2.y + p3.y));
  double dd = std::hypot(ddx, ddy);
  int n = int(std::clamp(std::ceil(std::sqrt(dd * 0.75 / tol)), 1.0, double(maxSegments)));
  for (int i = 1; i <= n; ++i) {
    double t = double(i) / n, u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
}

// The figure [b, e) as a polyline.
std::vector<DPoint> Flatten(const DevicePath& p, size_t b, size_t e, double tol, int maxSegments) {
  std::vector<DPoint> out;
  out.reserve(e - b);
  for (size_t i = b; i < e; ++i) {
    if (Kind(p.types[i]) == PathPointTypeBezier && i + 2 < e && !out.empty()) {
      FlattenCubic(out.back(), p.pts[i], p.pts[i + 1], p.pts[i + 2], tol, maxSegments, out);
      i += 2;
    } else {
      out.push_back(p.pts[i]);
    }
  }
  return out;
}

// Sutherland-Hodgman against one side of the guard square; keeps winding numbers inside it.
template <class Inside, class Cut>
std::vector<DPoint> ClipSide(const std::vector<DPoint>& in, Inside inside, Cut cut) {
  std::vector<DPoint> out;
  if (in.empty()) return out;
  out.reserve(in.size() + 4);
  DPoint prev = in.back();
  bool prevIn = inside(prev);
  for (const DPoint& cur : in) {
    bool curIn = inside(cur);
    if (curIn != prevIn) out.push_back(cut(prev, cur));
    if (curIn) out.push_back(cur);
    prev = cur;
    prevIn = curIn;
  }
  return out;
}

std::vector<DPoint> ClipPolygon(std::vector<DPoint> poly) {
  const double g = kDeviceGuard;
  auto atX = [](double x) {
    return [x](const DPoint& a, const DPoint& b) {
      double t = (x - a.x) / (b.x - a.x);
      return DPoint{x, a.y + t * (b.y - a.y)};
    };
  };
  auto atY = [](double y) {
    return [y](const DPoint& a, const DPoint& b) {
      double t = (y - a.y) / (b.y - a.y);
      return DPoint{a.x + t * (b.x - a.x), y};
    };
  };
  poly = ClipSide(poly, [g](const DPoint& p) { return p.x >= -g; }, atX(-g));
  poly = ClipSide(poly, [g](const DPoint& p) { return p.x <= g; }, atX(g));
  poly = ClipSide(poly, [g](const DPoint& p) { return p.y >= -g; }, atY(-g));
  poly = ClipSide(poly, [g](const DPoint& p) { return p.y <= g; }, atY(g));
  return poly;
}

// Liang-Barsky: the part of segment a-b inside the guard square, as parameters t0 <= t1.
bool ClipSegment(const DPoint& a, const DPoint& b, double& t0, double& t1) {
  const double g = kDeviceGuard;
  double dx = b.x - a.x, dy = b.y - a.y;
  t0 = 0;
  t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x + g, g - a.x, a.y + g, g - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double r = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  return true;
}

bool InGuard(const DBox& b) {
  return b.x0 >= -kDeviceGuard && b.y0 >= -kDeviceGuard && b.x1 <= kDeviceGuard && b.y1 <= kDeviceGuard;
}

void EmitFigureNative(cairo_t* cr, const DevicePath& p, size_t b, size_t e, bool closed) {
  Cairo().cairo_move_to(cr, p.pts[b].x, p.pts[b].y);
  for (size_t i = b + 1; i < e; ++i) {
    if (Kind(p.types[i]) == PathPointTypeBezier && i + 2 < e) {
      Cairo().cairo_curve_to(cr, p.pts[i].x, p.pts[i].y, p.pts[i + 1].x, p.pts[i + 1].y, p.pts[i + 2].x,
                     p.pts[i + 2].y);
      i += 2;
    } else {
      Cairo().cairo_line_to(cr, p.pts[i].x, p.pts[i].y);
    }
  }
  if (closed) Cairo().cairo_close_path(cr);
}

void EmitFigureGuarded(cairo_t* cr, const DevicePath& p, size_t b, size_t e, bool closed, bool forStroke) {
  std::vector<DPoint> poly = Flatten(p, b, e, 0.25, 1024);
  if (!forStroke) {
    poly = ClipPolygon(std::move(poly));
    if (poly.size() < 3) return;
    Cairo().cairo_move_to(cr, poly[0].x, poly[0].y);
    for (size_t i = 1; i < poly.size(); ++i) Cairo().cairo_line_to(cr, poly[i].x, poly[i].y);
    Cairo().cairo_close_path(cr);
    return;
  }
  if (closed && poly.size() > 1) poly.push_back(poly.front());
  bool cut = false, drawing = false;
  for (size_t i = 0; i + 1 < poly.size(); ++i) {
    double t0, t1;
    const DPoint &a = poly[i], &c = poly[i + 1];
    if (!ClipSegment(a, c, t0, t1)) {
      cut = true;
      drawing = false;
      continue;
    }
    DPoint s{a.x + t0 * (c.x - a.x), a.y + t0 * (c.y - a.y)};
    DPoint t{a.x + t1 * (c.x - a.x), a.y + t1 * (c.y - a.y)};
    if (t0 > 0 || !drawing) {
      cut = cut || t0 > 0;
      Cairo().cairo_move_to(cr, s.x, s.y);
    }
    Cairo().cairo_line_to(cr, t.x, t.y);
    drawing = t1 >= 1;
    if (t1 < 1) cut = true;
  }
  if (closed && !cut && drawing) Cairo().cairo_close_path(cr);
}

}  // namespace

DBox DBox::Intersect(const DBox& o) const {
  return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

DBox DBox::Transformed(const Affine& m) const {
  double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  DBox r{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (int i = 0; i < 4; ++i) {
    m.Apply(xs[i], ys[i]);
    r.x0 = std::min(r.x0, xs[i]);
    r.y0 = std::min(r.y0, ys[i]);
    r.x1 = std::max(r.x1, xs[i]);
    r.y1 = std::max(r.y1, ys[i]);
  }
  return r;
}

Status ToDevicePath(const GraphicsPath& path, const Affine& m, double offset, DevicePath* out) {
  const auto& src = path.Points();
  out->pts.resize(src.size());
  out->types = path.Types();
  out->fillMode = path.GetFillMode();
  for (size_t i = 0; i < src.size(); ++i) {
    double x = src[i].X, y = src[i].Y;
    m.Apply(x, y);
    x += offset;
    y += offset;
    if (!std::isfinite(x) || !std::isfinite(y)) {
      out->pts.clear();
      out->types.clear();
      return InvalidParameter;
    }
    out->pts[i] = {x, y};
  }
  ComputeBounds(*out);
  return Ok;
}

Status ToDevicePolygon(const PointF* points, int32_t count, FillMode mode, const Affine& m, double offset,
                       DevicePath* out) {
  GraphicsPath path(mode);
  Status s = path.AddPolygon(points, count);
  if (s != Ok) return s;
  return ToDevicePath(path, m, offset, out);
}

std::vector<std::vector<DPoint>> FlattenFigures(const DevicePath& path) {
  std::vector<std::vector<DPoint>> out;
  ForEachFigure(path.types, [&](size_t b, size_t e, bool) { out.push_back(Flatten(path, b, e, 0.1, 256)); });
  return out;
}

DevicePath DeviceRectangle(const DBox& box) {
  DevicePath p;
  p.pts = {{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}};
  p.types = {PathPointTypeStart, PathPointTypeLine, PathPointTypeLine,
             uint8_t(PathPointTypeLine | PathPointTypeCloseSubpath)};
  p.bounds = box;
  return p;
}

DevicePath TransformDevicePath(const DevicePath& path, const Affine& m) {
  DevicePath out = path;
  for (DPoint& p : out.pts) m.Apply(p.x, p.y);
  ComputeBounds(out);
  return out;
}

bool DevicePath::IsRectangle(DBox* box) const {
  if (pts.size() != 4 || Kind(types[1]) != PathPointTypeLine || Kind(types[2]) != PathPointTypeLine ||
      Kind(types[3]) != PathPointTypeLine)
    return false;
  const DPoint &a = pts[0], &b = pts[1], &c = pts[2], &d = pts[3];
  bool hv = a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x;
  bool vh = a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y;
  if (!hv && !vh) return false;
  *box = bounds;
  return true;
}

bool DevicePath::Contains(double x, double y) const {
  if (x < bounds.x0 || x > bounds.x1 || y < bounds.y0 || y > bounds.y1) return false;
  int winding = 0, crossings = 0;
  ForEachFigure(types, [&](size_t b, size_t e, bool) {
    std::vector<DPoint> poly = Flatten(*this, b, e, 0.1, 256);
    for (size_t i = 0; i < poly.size(); ++i) {
      const DPoint& p = poly[i];
      const DPoint& q = poly[(i + 1) % poly.size()];
      if ((p.y <= y) == (q.y <= y)) continue;
      double xi = p.x + (y - p.y) / (q.y - p.y) * (q.x - p.x);
      if (xi > x) {
        ++crossings;
        winding += q.y > p.y ? 1 : -1;
      }
    }
  });
  return fillMode == FillModeWinding ? winding != 0 : (crossings & 1) != 0;
}

void EmitDevicePath(cairo_t* cr, const DevicePath& path, bool forStroke) {
  Cairo().cairo_new_path(cr);
  if (path.pts.empty()) return;
  const bool allIn = InGuard(path.bounds);
  ForEachFigure(path.types, [&](size_t b, size_t e, bool closed) {
    if (allIn) {
      EmitFigureNative(cr, path, b, e, closed);
      return;
    }
    bool first = true;
    DBox fb;
    for (size_t i = b; i < e; ++i) AddBounds(fb, first, path.pts[i].x, path.pts[i].y);
    if (InGuard(fb))
      EmitFigureNative(cr, path, b, e, closed);
    else
      EmitFigureGuarded(cr, path, b, e, closed, forStroke);
  });
}

}  // namespace vx::gdip
