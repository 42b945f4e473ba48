// Batches of small solid polygons: the flat pieces of mesh shadings.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdiplus/CoverageFill.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/PieceFill.h"

namespace vx::gdip {

Status Graphics::FillSolidPolygons(const PointF* points, const SolidPolygon* polygons, size_t count) {
  if ((points == nullptr || polygons == nullptr) && count > 0) return Report(InvalidParameter);
  if (count == 0) return Ok;
  if (compositingMode_ != CompositingModeSourceOver || Records() != nullptr) {
    for (size_t i = 0; i < count; ++i) {
      const SolidBrush brush{Color(polygons[i].argb)};
      if (Status s = FillPolygon(&brush, points + polygons[i].first, polygons[i].count); s != Ok) return s;
    }
    return Ok;
  }
  const bool direct = RectangularClip();
  const Affine m = DrawMatrix();
  const bool antialiased = Antialias() != CAIRO_ANTIALIAS_NONE;
  PieceFiller filler;
  // The pieces in device pixels and their bounds.
  std::vector<DPoint> device;
  device.reserve(count * 4);
  DBox bounds{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (size_t i = 0; i < count; ++i) {
    const SolidPolygon& p = polygons[i];
    if (p.count > kMaxPiecePoints) return Report(InvalidParameter);
    for (int32_t k = 0; k < p.count; ++k) {
      double x = points[p.first + k].X, y = points[p.first + k].Y;
      m.Apply(x, y);
      device.push_back({x, y});
      if (std::isfinite(x) && std::isfinite(y)) bounds = {std::min(bounds.x0, x), std::min(bounds.y0, y),
                                                          std::max(bounds.x1, x), std::max(bounds.y1, y)};
    }
  }
  auto fillAll = [&](const PixelTarget& t, const PixelBox& clip) {
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
      const SolidPolygon& p = polygons[i];
      if (p.count >= 3) filler.Fill(t, clip, PremultipliedSolid(p.argb), device.data() + at, p.count, antialiased);
      at += size_t(std::max(p.count, 0));
    }
  };
  return Report(Draw(true, [&] {
    cairo_surface_t* s = Cairo().cairo_get_target(cr_);
    const cairo_format_t format = Cairo().cairo_image_surface_get_format(s);
    const bool pixels = Cairo().cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE &&
                        (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24);
    if (!pixels) {
      // Another surface: each piece through cairo.
      for (size_t i = 0; i < count; ++i) {
        const SolidPolygon& p = polygons[i];
        if (p.count < 3) continue;
        DevicePath dp;
        if (ToDevicePolygon(points + p.first, p.count, FillModeAlternate, m, 0, &dp) != Ok || dp.Empty()) continue;
        const SolidBrush brush{Color(p.argb)};
        Status ps;
        cairo_pattern_t* pattern = brush.CreatePattern(m, Filter(), &ps);
        if (pattern == nullptr) return ps;
        ApplyCommonState(Antialias());
        Cairo().cairo_set_source(cr_, pattern);
        Cairo().cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
        EmitDevicePath(cr_, dp, false);
        Cairo().cairo_fill(cr_);
        Cairo().cairo_pattern_destroy(pattern);
      }
      return Ok;
    }
    if (!direct) {
      // Any other clip: the pieces go over a transparent picture of their bounds inside the
      // clip's, painted once under the clip.
      double cx0, cy0, cx1, cy1;
      Cairo().cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
      const DBox box = bounds.Intersect({cx0, cy0, cx1, cy1});
      if (box.IsEmpty()) return Ok;
      const int32_t x0 = int32_t(std::floor(box.x0)), y0 = int32_t(std::floor(box.y0));
      const int32_t w = int32_t(std::ceil(box.x1)) - x0, h = int32_t(std::ceil(box.y1)) - y0;
      if (w <= 0 || h <= 0 || int64_t(w) * h > kMaxCoverageMaskPixels) return Ok;
      cairo_surface_t* picture = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
      if (Cairo().cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        Cairo().cairo_surface_destroy(picture);
        return OutOfMemory;
      }
      Cairo().cairo_surface_flush(picture);
      const PixelTarget t{Cairo().cairo_image_surface_get_data(picture), Cairo().cairo_image_surface_get_stride(picture), x0, y0, w, h};
      fillAll(t, {x0, y0, x0 + w, y0 + h});
      Cairo().cairo_surface_mark_dirty(picture);
      ApplyCommonState(CAIRO_ANTIALIAS_NONE);
      Cairo().cairo_set_source_surface(cr_, picture, x0, y0);
      Cairo().cairo_paint(cr_);
      Cairo().cairo_surface_destroy(picture);
      return Ok;
    }
    const DrawTile& tile = target_->Tiles()[size_t(tile_ - tiles_.data())];
    Cairo().cairo_surface_flush(s);
    const PixelTarget t{Cairo().cairo_image_surface_get_data(s), Cairo().cairo_image_surface_get_stride(s), tile.x, tile.y,
                        Cairo().cairo_image_surface_get_width(s), Cairo().cairo_image_surface_get_height(s)};
    if (t.data == nullptr || rectClipBox_.Empty()) return Ok;
    fillAll(t, rectClipBox_);
    Cairo().cairo_surface_mark_dirty(s);
    return Ok;
  }));
}

}  // namespace vx::gdip
