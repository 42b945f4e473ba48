#include "platform/gdiplus/PieceFill.h"

#include "platform/gdiplus/CoverageFill.h"

#include <algorithm>
#include <cmath>

namespace vx::gdip {
namespace {

constexpr int32_t kSubRows = 5;  // vertical samples a pixel row

}  // namespace

void PieceFiller::Fill(const PixelTarget& target, const PixelBox& clip, uint32_t solid, const DPoint* pts,
                       int32_t count, bool antialiased) {
  if (count < 3 || count > kMaxPiecePoints) return;
  double bx0 = pts[0].x, by0 = pts[0].y, bx1 = bx0, by1 = by0;
  for (int32_t i = 0; i < count; ++i) {
    if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y)) return;
    bx0 = std::min(bx0, pts[i].x);
    bx1 = std::max(bx1, pts[i].x);
    by0 = std::min(by0, pts[i].y);
    by1 = std::max(by1, pts[i].y);
  }
  // The pixels both the piece and the clip (within the target) reach.
  const double cx0 = std::max<double>(clip.x0, target.originX), cy0 = std::max<double>(clip.y0, target.originY);
  const double cx1 = std::min<double>(clip.x1, double(target.originX) + target.width);
  const double cy1 = std::min<double>(clip.y1, double(target.originY) + target.height);
  const double fx0 = std::max(std::floor(bx0), cx0), fy0 = std::max(std::floor(by0), cy0);
  const double fx1 = std::min(std::ceil(bx1), cx1), fy1 = std::min(std::ceil(by1), cy1);
  if (!(fx0 < fx1) || !(fy0 < fy1)) return;
  const int32_t x0 = int32_t(fx0), y0 = int32_t(fy0);
  const int32_t width = int32_t(fx1 - fx0), height = int32_t(fy1 - fy0);
  mask_.assign(size_t(width) * size_t(height), 0);
  cov_.assign(size_t(width) + 1, 0.0f);
  run_.assign(size_t(width) + 1, 0);
  const float scale = 255.0f / kSubRows;
  double xs[kMaxPiecePoints];
  for (int32_t y = 0; y < height; ++y) {
    std::fill(cov_.begin(), cov_.end(), 0.0f);
    std::fill(run_.begin(), run_.end(), 0);
    bool any = false;
    uint8_t* out = mask_.data() + size_t(y) * size_t(width);
    // Without antialiasing a pixel is inside when its centre is, as cairo samples it.
    const int32_t samples = antialiased ? kSubRows : 1;
    for (int32_t s = 0; s < samples; ++s) {
      const double sy = y0 + y + (s + 0.5) / samples;
      int32_t n = 0;
      for (int32_t i = 0; i < count; ++i) {
        const DPoint& p = pts[i];
        const DPoint& q = pts[i + 1 < count ? i + 1 : 0];
        // Half-open in y so a vertex shared by two edges counts once.
        if ((p.y <= sy) == (q.y <= sy)) continue;
        xs[n++] = p.x + (sy - p.y) * (q.x - p.x) / (q.y - p.y) - x0;
      }
      if (n < 2) continue;
      std::sort(xs, xs + n);
      for (int32_t i = 0; i + 1 < n && !antialiased; i += 2) {
        const int32_t a = int32_t(std::clamp(std::ceil(xs[i] - 0.5), 0.0, double(width)));
        const int32_t b = int32_t(std::clamp(std::ceil(xs[i + 1] - 0.5), 0.0, double(width)));
        if (b > a) std::fill(out + a, out + b, uint8_t(255));
      }
      for (int32_t i = 0; i + 1 < n && antialiased; i += 2) AddSpan(xs[i], xs[i + 1], width, cov_, run_);
      any = true;
    }
    if (!any || !antialiased) continue;  // hard edges are written whole above
    int32_t whole = 0;
    for (int32_t x = 0; x < width; ++x) {
      whole += run_[size_t(x)];
      out[x] = uint8_t(std::min(255.0f, (float(whole) + cov_[size_t(x)]) * scale + 0.5f));
    }
  }
  BlendSolidMask(target, clip, solid, {mask_.data(), width, width, height, x0, y0});
}

}  // namespace vx::gdip
