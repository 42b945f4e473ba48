#include "platform/gdiplus/ClipCollapse.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vx::gdip {
namespace {

struct Edge {
  int64_t r0, r1;  // rows whose centres it crosses: [r0, r1)
  double x0, slope;  // x at row r0's centre, and per row
  int dir;
};

struct Crossing {
  double x;
  int dir;
};

// First pixel whose centre lies at or right of x.
int64_t CentreCeil(double x) { return int64_t(std::ceil(x - 0.5)); }

// The runs of `path` (with its fill rule) on the rows and columns of `box`, pixel centres
// sampled row by row over the edges that cross the row (memory in proportion to the edges).
ClipSpans PathSpans(const DevicePath& path, const DBox& box) {
  ClipSpans s;
  s.y0 = int64_t(box.y0);
  const int64_t rows = int64_t(box.y1) - s.y0;
  const int64_t cx0 = int64_t(box.x0), cx1 = int64_t(box.x1);
  std::vector<Edge> edges;
  for (const std::vector<DPoint>& poly : FlattenFigures(path)) {
    for (size_t i = 0; i < poly.size(); ++i) {
      const DPoint& p = poly[i];
      const DPoint& q = poly[(i + 1) % poly.size()];
      if (p.y == q.y) continue;
      const double lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
      // Rows whose centre y (r + 0.5) satisfies lo <= y < hi.
      const int64_t r0 = std::max<int64_t>(CentreCeil(lo), s.y0);
      const int64_t r1 = std::min<int64_t>(CentreCeil(hi), s.y0 + rows);
      if (r0 >= r1) continue;
      const double slope = (q.x - p.x) / (q.y - p.y);
      edges.push_back({r0 - s.y0, r1 - s.y0, p.x + (double(r0) + 0.5 - p.y) * slope, slope, q.y > p.y ? 1 : -1});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.r0 < b.r0; });
  s.start.assign(size_t(rows) + 1, 0);
  std::vector<const Edge*> active;
  std::vector<Crossing> crossings;
  size_t next = 0;
  for (int64_t r = 0; r < rows; ++r) {
    s.start[size_t(r)] = s.xs.size();
    std::erase_if(active, [r](const Edge* e) { return e->r1 <= r; });
    for (; next < edges.size() && edges[next].r0 == r; ++next) active.push_back(&edges[next]);
    if (active.empty()) continue;
    crossings.clear();
    for (const Edge* e : active) crossings.push_back({e->x0 + double(r - e->r0) * e->slope, e->dir});
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    int winding = 0;
    for (const Crossing& c : crossings) {
      const bool wasIn = path.fillMode == FillModeWinding ? winding != 0 : (winding & 1) != 0;
      winding += c.dir;
      const bool isIn = path.fillMode == FillModeWinding ? winding != 0 : (winding & 1) != 0;
      if (wasIn == isIn) continue;
      const int64_t col = std::clamp(CentreCeil(c.x), cx0, cx1);
      if (isIn) {
        s.xs.push_back(col);
      } else if (col > s.xs.back()) {
        s.xs.push_back(col);
      } else {
        s.xs.pop_back();  // a run that covers no pixel centre
      }
    }
    if ((s.xs.size() - s.start[size_t(r)]) % 2) s.xs.push_back(cx1);
  }
  s.start[size_t(rows)] = s.xs.size();
  return s;
}

// The runs of `a` on the rows of `b` intersected with those of `b` (rows `a` lacks are empty).
ClipSpans Intersect(const ClipSpans& a, const ClipSpans& b) {
  ClipSpans out;
  out.y0 = b.y0;
  out.start.assign(b.start.size(), 0);
  for (size_t r = 0; r < b.Rows(); ++r) {
    out.start[r] = out.xs.size();
    const int64_t ar = b.y0 + int64_t(r) - a.y0;
    if (ar < 0 || ar >= int64_t(a.Rows())) continue;
    size_t i = a.start[size_t(ar)], j = b.start[r];
    const size_t iEnd = a.start[size_t(ar) + 1], jEnd = b.start[r + 1];
    while (i < iEnd && j < jEnd) {
      const int64_t lo = std::max(a.xs[i], b.xs[j]), hi = std::min(a.xs[i + 1], b.xs[j + 1]);
      if (lo < hi) {
        out.xs.push_back(lo);
        out.xs.push_back(hi);
      }
      if (a.xs[i + 1] < b.xs[j + 1])
        i += 2;
      else
        j += 2;
    }
  }
  if (!out.start.empty()) out.start.back() = out.xs.size();
  return out;
}

bool SameRuns(const ClipSpans& s, size_t r1, size_t r2) {
  const size_t n = s.start[r1 + 1] - s.start[r1];
  return n == s.start[r2 + 1] - s.start[r2] &&
         std::equal(s.xs.begin() + ptrdiff_t(s.start[r1]), s.xs.begin() + ptrdiff_t(s.start[r1 + 1]),
                    s.xs.begin() + ptrdiff_t(s.start[r2]));
}

// One box per run, rows with the same runs merged.
DevicePath BoxesOf(const ClipSpans& s) {
  DevicePath p;
  p.fillMode = FillModeWinding;
  bool first = true;
  for (size_t r = 0; r < s.Rows();) {
    size_t end = r + 1;
    while (end < s.Rows() && SameRuns(s, r, end)) ++end;
    const double y0 = double(s.y0 + int64_t(r)), y1 = double(s.y0 + int64_t(end));
    for (size_t k = s.start[r]; k < s.start[r + 1]; k += 2) {
      const double x0 = double(s.xs[k]), x1 = double(s.xs[k + 1]);
      p.pts.insert(p.pts.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
      p.types.insert(p.types.end(), {PathPointTypeStart, PathPointTypeLine, PathPointTypeLine,
                                     uint8_t(PathPointTypeLine | PathPointTypeCloseSubpath)});
      const DBox b{x0, y0, x1, y1};
      if (first) {
        p.bounds = b;
        first = false;
      } else {
        p.bounds = {std::min(p.bounds.x0, x0), std::min(p.bounds.y0, y0), std::max(p.bounds.x1, x1),
                    std::max(p.bounds.y1, y1)};
      }
    }
    r = end;
  }
  return p;
}

// The single figure of `path` as a convex polygon turning counter-clockwise (y down: as drawn
// on the device, clockwise), curves flattened; false when it is not one.
bool ConvexPolygonOf(const DevicePath& path, std::vector<DPoint>& out) {
  std::vector<std::vector<DPoint>> figures = FlattenFigures(path);
  if (figures.size() != 1 || figures[0].size() < 3) return false;
  std::vector<DPoint>& poly = figures[0];
  const size_t n = poly.size();
  int sign = 0, xFlips = 0, yFlips = 0;
  double prevDx = 0, prevDy = 0, area = 0;
  for (size_t i = 0; i <= n; ++i) {
    const DPoint& p = poly[i % n];
    const DPoint& q = poly[(i + 1) % n];
    const double dx = q.x - p.x, dy = q.y - p.y;
    if (i < n) area += p.x * q.y - q.x * p.y;
    if (dx == 0 && dy == 0) continue;
    if (i > 0) {
      const double cross = prevDx * dy - prevDy * dx;
      const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
      if (s != 0 && sign != 0 && s != sign) return false;
      if (s != 0) sign = s;
      if (dx != 0 && prevDx != 0 && (dx > 0) != (prevDx > 0)) ++xFlips;
      if (dy != 0 && prevDy != 0 && (dy > 0) != (prevDy > 0)) ++yFlips;
    }
    prevDx = dx;
    prevDy = dy;
  }
  // A convex figure turns one way and changes direction at most twice along each axis.
  if (sign == 0 || xFlips > 2 || yFlips > 2) return false;
  if (area < 0) std::reverse(poly.begin(), poly.end());
  out = std::move(poly);
  return true;
}

// `subject` cut to the inside of the convex polygon `clip` (both oriented as ConvexPolygonOf).
std::vector<DPoint> ClipConvex(std::vector<DPoint> subject, const std::vector<DPoint>& clip) {
  std::vector<DPoint> next;
  for (size_t i = 0; i < clip.size() && !subject.empty(); ++i) {
    const DPoint& a = clip[i];
    const DPoint& b = clip[(i + 1) % clip.size()];
    auto side = [&](const DPoint& p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    next.clear();
    for (size_t j = 0; j < subject.size(); ++j) {
      const DPoint& p = subject[j];
      const DPoint& q = subject[(j + 1) % subject.size()];
      const double sp = side(p), sq = side(q);
      if (sp >= 0) next.push_back(p);
      if ((sp >= 0) != (sq >= 0)) {
        const double t = sp / (sp - sq);
        next.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
      }
    }
    subject.swap(next);
  }
  // Corners the cuts repeat or leave on a straight edge are dropped, so that the corners stay
  // as many as the shape has.
  std::vector<DPoint> out;
  for (size_t j = 0; j < subject.size(); ++j) {
    const DPoint& p = subject[j];
    const DPoint& prev = out.empty() ? subject.back() : out.back();
    const DPoint& nextPt = subject[(j + 1) % subject.size()];
    const double cross = (p.x - prev.x) * (nextPt.y - p.y) - (p.y - prev.y) * (nextPt.x - p.x);
    if (std::abs(p.x - prev.x) + std::abs(p.y - prev.y) < 1e-9 || std::abs(cross) < 1e-12) continue;
    out.push_back(p);
  }
  return out;
}

// Most corners a folded convex path keeps; beyond, the chain is folded into pixels (or left).
constexpr size_t kMaxCorners = 256;

// A closed polygon as a path; fewer than three corners enclose nothing (an empty path).
DevicePath PolygonPath(const std::vector<DPoint>& shape) {
  DevicePath out;
  out.fillMode = FillModeWinding;
  if (shape.size() < 3) return out;
  for (const DPoint& p : shape) {
    out.pts.push_back(p);
    out.types.push_back(out.types.empty() ? uint8_t(PathPointTypeStart) : uint8_t(PathPointTypeLine));
  }
  out.types.back() |= PathPointTypeCloseSubpath;
  out.bounds = {shape[0].x, shape[0].y, shape[0].x, shape[0].y};
  for (const DPoint& p : shape)
    out.bounds = {std::min(out.bounds.x0, p.x), std::min(out.bounds.y0, p.y), std::max(out.bounds.x1, p.x),
                  std::max(out.bounds.y1, p.y)};
  return out;
}

// The intersection of the chain as one convex polygon, when every path of it is one.
bool IntersectConvex(const ClipList& list, DevicePath& out) {
  std::vector<DPoint> shape, poly;
  bool first = true;
  for (const ClipNode* n = list.get(); n != nullptr; n = n->next.get()) {
    if (!ConvexPolygonOf(n->path, poly)) return false;
    shape = first ? std::move(poly) : ClipConvex(std::move(shape), poly);
    first = false;
    if (shape.size() > kMaxCorners) return false;
  }
  out = PolygonPath(shape);
  return true;
}

}  // namespace

ClipList CollapseConvexClip(const ClipList& list) {
  // The convex paths at the head of the chain (the newest), folded onto the rest.
  std::vector<DPoint> shape, poly;
  const ClipList* rest = &list;  // the first node not folded
  size_t folded = 0;
  for (; *rest && folded <= kMaxClipDepth && ConvexPolygonOf((*rest)->path, poly); rest = &(*rest)->next, ++folded)
    shape = folded == 0 ? std::move(poly) : ClipConvex(std::move(shape), poly);
  if (folded < 2 || shape.size() > kMaxCorners) return list;
  return PushClip(*rest, PolygonPath(shape));
}

ClipList CollapseClip(const ClipList& list, const DBox& area) {
  if (!list) return list;
  const DBox b = list->bounds.Intersect(area);
  DBox box{std::floor(b.x0), std::floor(b.y0), std::ceil(b.x1), std::ceil(b.y1)};
  if (b.IsEmpty() || box.IsEmpty()) return PushClip(nullptr, DevicePath{});
  // Convex paths meet in a convex path: exact, and as cheap as its few corners.
  if (DevicePath convex; IntersectConvex(list, convex)) return PushClip(nullptr, std::move(convex));
  ClipSpans covered;
  bool first = true;
  for (const ClipNode* n = list.get(); n != nullptr; n = n->next.get()) {
    if (n->spans && !first) {
      covered = Intersect(*n->spans, covered);  // an earlier fold: its pixels are known
      continue;
    }
    ClipSpans s = PathSpans(n->path, box);
    covered = first ? std::move(s) : Intersect(s, covered);
    first = false;
  }
  ClipList out = PushClip(nullptr, BoxesOf(covered));
  auto node = std::const_pointer_cast<ClipNode>(out);  // made here, held nowhere else
  node->spans = std::make_shared<const ClipSpans>(std::move(covered));
  return out;
}

}  // namespace vx::gdip
