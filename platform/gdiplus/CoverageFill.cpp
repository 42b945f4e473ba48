/*
 * Fills a path by working out its pixel coverage here and handing cairo a finished A8 mask.
 * FillThroughCoverage limits the work to the path's bounds inside the clip, RasterizeCoverage
 * sweeps the flattened figures downwards one sub-row at a time, and AddSpan books each inside
 * stretch into two arrays that are summed once per pixel row. Every sub-row depends on the one
 * before: it restores the x order of the edges it inherits, merges in the new ones, emits spans,
 * then steps the edges on.
 */
#include "platform/gdiplus/CoverageFill.h"

#include <algorithm>
#include <cmath>

namespace vx::gdip {
namespace {

// A fully covered pixel collects this many units, which the final scale maps to 255. The edge
// table and the sweep grow in proportion to it.
constexpr int32_t kSubRows = 5;  // vertical samples a pixel row

// A non-horizontal side of a figure during the sweep. In the start table x belongs to the edge's
// first sub-row; afterwards it is advanced once per sub-row.
struct Edge {
  double x;     // at the current sub-row's centre
  double dxdy;  // per sub-row
  int32_t last;  // last sub-row it covers
  int32_t dir;   // +1 downwards, -1 upwards
};

}  // namespace

// Example: a = 1.25, b = 4.5 adds 0.75 to cov[1], marks pixels 2 and 3 with run[2] + 1 and run[4]
// - 1, and adds 0.5 to cov[4]: 3.25 pixels in all. However long the span, at most four entries
// change.
void AddSpan(double a, double b, int32_t width, std::vector<float>& cov, std::vector<int32_t>& run) {
  a = std::clamp(a, 0.0, double(width));
  b = std::clamp(b, 0.0, double(width));
  // A span wholly outside the row collapses to zero length under the clamp; past this test pa is
  // below width.
  if (!(b > a)) return;
  const int32_t pa = int32_t(a), pb = int32_t(b);
  if (pa == pb) {
    cov[size_t(pa)] += float(b - a);
    return;
  }
  cov[size_t(pa)] += float(pa + 1 - a);
  if (pb > pa + 1) {
    run[size_t(pa + 1)] += 1;
    run[size_t(pb)] -= 1;
  }
  if (pb < width) cov[size_t(pb)] += float(b - pb);
}

std::vector<uint8_t> RasterizeCoverage(const std::vector<std::vector<DPoint>>& figures, FillMode mode, int32_t x0,
                                       int32_t y0, int32_t width, int32_t height) {
  std::vector<uint8_t> mask(size_t(width) * size_t(height), 0);
  if (width <= 0 || height <= 0) return mask;
  const int32_t rows = height * kSubRows;
  // Edges by the first sub-row whose centre they cross; sub-row r samples y0 + (r + 0.5) / S.
  std::vector<std::vector<Edge>> starts(static_cast<size_t>(rows));
  for (const auto& fig : figures) {
    if (fig.size() < 3) continue;  // encloses nothing
    for (size_t i = 0; i < fig.size(); ++i) {
      const DPoint& p = fig[i];
      // The last point joins the first, so an open figure is filled as if closed.
      const DPoint& q = fig[i + 1 < fig.size() ? i + 1 : 0];
      // A horizontal edge crosses no sub-row centre, and the slope below would divide by zero.
      if (p.y == q.y) continue;
      const bool down = q.y > p.y;
      const DPoint& top = down ? p : q;
      const DPoint& bottom = down ? q : p;
      // Ranges are half-open so that a shared vertex counts once: with y0 = 0, two edges meeting
      // at y = 0.5 get by = ty = 2, so the upper one ends at sub-row 1 and the lower one starts at
      // 2.
      const double ty = (top.y - y0) * kSubRows - 0.5, by = (bottom.y - y0) * kSubRows - 0.5;
      const int32_t first = std::max<int32_t>(0, int32_t(std::ceil(std::max(ty, -1.0))));
      const int32_t last = int32_t(std::min<double>(rows - 1, std::ceil(by) - 1));
      if (first > last || first >= rows) continue;
      const double dxdy = (bottom.x - top.x) / (bottom.y - top.y) / kSubRows;
      // Moves x from the top end to the first sampled centre, also skipping any part above the
      // mask. Edges left or right of the mask stay in, because they still count towards the
      // winding.
      const double x = top.x - x0 + (first - ty) * dxdy;
      starts[size_t(first)].push_back({x, dxdy, last, down ? 1 : -1});
    }
  }
  std::vector<Edge> active;  // kept in order of x
  std::vector<float> cov(size_t(width) + 1);
  std::vector<int32_t> run(size_t(width) + 1);
  const float scale = 255.0f / kSubRows;
  const auto byX = [](const Edge& a, const Edge& b) { return a.x < b.x; };
  for (int32_t y = 0; y < height; ++y) {
    std::fill(cov.begin(), cov.end(), 0.0f);
    std::fill(run.begin(), run.end(), 0);
    bool any = false;
    for (int32_t s = 0; s < kSubRows; ++s) {
      const int32_t r = y * kSubRows + s;
      // Stepping keeps the edges nearly in order: insertion sort costs their crossings, and a
      // row where too many edges cross falls back to a full sort.
      size_t moves = 0;
      // With 100 active edges the insertion sort may make 864 moves before the full sort takes
      // over.
      const size_t budget = 8 * active.size() + 64;
      for (size_t i = 1; i < active.size() && moves <= budget; ++i) {
        const Edge e = active[i];
        size_t j = i;
        for (; j > 0 && e.x < active[j - 1].x; --j) active[j] = active[j - 1];
        active[j] = e;
        moves += i - j;
      }
      if (moves > budget) std::sort(active.begin(), active.end(), byX);
      std::vector<Edge>& fresh = starts[size_t(r)];
      if (!fresh.empty()) {
        std::sort(fresh.begin(), fresh.end(), byX);
        const size_t mid = active.size();
        active.insert(active.end(), fresh.begin(), fresh.end());
        std::inplace_merge(active.begin(), active.begin() + std::ptrdiff_t(mid), active.end(), byX);
        std::vector<Edge>().swap(fresh);
      }
      if (active.empty()) continue;
      int32_t winding = 0;
      for (size_t i = 0; i + 1 < active.size(); ++i) {
        // For even-odd each edge counts one, so the lowest bit is the parity of crossings.
        winding += mode == FillModeWinding ? active[i].dir : 1;
        const bool inside = mode == FillModeWinding ? winding != 0 : (winding & 1) != 0;
        if (inside) AddSpan(active[i].x, active[i + 1].x, width, cov, run);
      }
      any = true;
      // Step the edges to the next sub-row and drop those that end here.
      size_t keep = 0;
      for (Edge& e : active) {
        if (e.last <= r) continue;
        e.x += e.dxdy;
        active[keep++] = e;
      }
      active.resize(keep);
    }
    if (!any) continue;
    uint8_t* out = mask.data() + size_t(y) * size_t(width);
    // The running sum of `run` is the number of sub-rows covering the whole pixel. Adding cov
    // gives the total: 2.5 of 5 sub-rows becomes 2.5 * 51 + 0.5 = 128.
    int32_t whole = 0;
    for (int32_t x = 0; x < width; ++x) {
      whole += run[size_t(x)];
      out[x] = uint8_t(std::min(255.0f, (float(whole) + cov[size_t(x)]) * scale + 0.5f));
    }
  }
  return mask;
}

bool FillThroughCoverage(cairo_t* cr, const DevicePath& path, bool Antialiased) {
  double cx0, cy0, cx1, cy1;
  Cairo().cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
  const DBox box = path.bounds.Intersect({cx0, cy0, cx1, cy1});
  if (box.IsEmpty()) return true;
  // The 2 allows for rounding outwards on both sides. Testing in double comes before the casts to
  // int32_t, so an oversized box is refused first.
  if ((box.x1 - box.x0 + 2) * (box.y1 - box.y0 + 2) > double(kMaxCoverageMaskPixels)) return false;
  const int32_t x0 = int32_t(std::floor(box.x0)), y0 = int32_t(std::floor(box.y0));
  const int32_t x1 = int32_t(std::ceil(box.x1)), y1 = int32_t(std::ceil(box.y1));
  const int32_t w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return true;
  std::vector<uint8_t> cover = RasterizeCoverage(FlattenFigures(path), path.fillMode, x0, y0, w, h);
  const int32_t stride = Cairo().cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
  cairo_surface_t* mask = Cairo().cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  if (Cairo().cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS) {
    Cairo().cairo_surface_flush(mask);
    uint8_t* dst = Cairo().cairo_image_surface_get_data(mask);
    if (!Antialiased)
      for (uint8_t& c : cover) c = c >= 128 ? 255 : 0;
    // Copied row by row because cairo's stride can be longer than w.
    for (int32_t y = 0; y < h; ++y)
      std::copy_n(cover.data() + size_t(y) * size_t(w), size_t(w), dst + size_t(y) * size_t(stride));
    Cairo().cairo_surface_mark_dirty(mask);
    Cairo().cairo_mask_surface(cr, mask, x0, y0);
  }
  Cairo().cairo_surface_destroy(mask);
  return true;
}

}  // namespace vx::gdip
