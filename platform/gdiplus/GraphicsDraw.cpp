// Graphics: the drawing calls.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/gdiplus/CoverageFill.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/ImageSource.h"
#include "platform/gdiplus/MaskBlend.h"

namespace vx::gdip {
namespace {

cairo_line_cap_t CapFor(LineCap cap) {
  switch (cap) {
    case LineCapSquare:
    case LineCapSquareAnchor: return CAIRO_LINE_CAP_SQUARE;
    case LineCapRound:
    case LineCapRoundAnchor: return CAIRO_LINE_CAP_ROUND;
    default: return CAIRO_LINE_CAP_BUTT;
  }
}

cairo_line_join_t JoinFor(LineJoin join) {
  switch (join) {
    case LineJoinBevel: return CAIRO_LINE_JOIN_BEVEL;
    case LineJoinRound: return CAIRO_LINE_JOIN_ROUND;
    default: return CAIRO_LINE_JOIN_MITER;
  }
}

// Length of the control polygon: an upper bound of the path's length.
double PolygonLength(const DevicePath& p) {
  double len = 0;
  for (size_t i = 1; i < p.pts.size(); ++i)
    if ((p.types[i] & PathPointTypePathTypeMask) != PathPointTypeStart)
      len += std::hypot(p.pts[i].x - p.pts[i - 1].x, p.pts[i].y - p.pts[i - 1].y);
  return len;
}

// Dash periods shorter than this (in device pixels), or more dashes than this along one path,
// are drawn as a solid line: they look the same and would cost without bound.
constexpr double kMinDashPeriod = 0.05;
constexpr double kMaxDashCount = 1e6;
// Widest stroke (device pixels) handed to cairo.
constexpr double kMaxStrokeWidth = 1e6;

bool AlphaOnly(const ColorMatrix& m) {
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      if (!(i == 3 && j == 3) && m.m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
  return true;
}

bool FinitePoint(const PointF& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// An image shrunk by the smoothing filter is first averaged in blocks, down to about twice the
// device resolution: the filter then reads a small source instead of every image pixel.
void SourceReduction(const Affine& toDevice, cairo_filter_t filter, int32_t& rx, int32_t& ry) {
  rx = ry = 1;
  if (filter != CAIRO_FILTER_GOOD && filter != CAIRO_FILTER_BEST) return;
  auto factor = [](double step) {
    const double f = 0.5 / step + 1e-6;  // image pixels per half device pixel (exact ratios hold)
    return f >= 2 ? int32_t(std::min(f, double(kMaxSourceReduction))) : 1;
  };
  rx = factor(std::hypot(toDevice.a, toDevice.b));
  ry = factor(std::hypot(toDevice.c, toDevice.d));
}

// Whether `toDevice` moves surface pixels by whole device pixels, without scaling, and `box`
// (device space) has whole-pixel edges: then the surface's top-left pixel lands on (x, y) and the
// pixels drawn are `area`.
bool WholePixelPlacement(const Affine& toDevice, const DBox& box, int32_t& x, int32_t& y, PixelBox& area) {
  constexpr double kFar = double(1 << 30);
  auto whole = [](double v) { return std::abs(v) < kFar && v == std::floor(v); };
  if (toDevice.a != 1 || toDevice.b != 0 || toDevice.c != 0 || toDevice.d != 1 || !whole(toDevice.e) ||
      !whole(toDevice.f) || !whole(box.x0) || !whole(box.y0) || !whole(box.x1) || !whole(box.y1))
    return false;
  x = int32_t(toDevice.e);
  y = int32_t(toDevice.f);
  area = {int32_t(box.x0), int32_t(box.y0), int32_t(box.x1), int32_t(box.y1)};
  return true;
}

}  // namespace

Status Graphics::Clear(const Color& color) {
  auto paint = [&] {
    ApplyCommonState(CAIRO_ANTIALIAS_NONE);
    Cairo().cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    Cairo().cairo_set_source_rgba(cr_, color.GetR() / 255.0, color.GetG() / 255.0, color.GetB() / 255.0,
                          color.GetA() / 255.0);
    Cairo().cairo_paint(cr_);
    return Ok;
  };
  const Status s = Draw(false, paint);
  if (s == Ok && Records() != nullptr) {
    bool bounded = false;
    DBox area = target_->Area(&bounded);
    if (!bounded) area = clip_ ? clip_->bounds : DBox{};
    Color c = color;
    if (RecordsAsPath(nullptr, &c)) {
      MetafileOp op;
      op.path = DeviceRectangle(area);
      op.argb = c.GetValue();
      RecordPath(std::move(op));
    } else {
      RecordPatch(area, paint);
    }
  }
  return Report(s);
}

Status Graphics::FillDevicePath(const Brush* brush, const DevicePath& path) {
  auto paint = [&] {
    if (path.Empty()) return Ok;
    Status ps;
    cairo_pattern_t* pattern = brush->CreatePattern(DrawMatrix(), Filter(), &ps);
    if (pattern == nullptr) return ps;
    ApplyCommonState(Antialias());
    Cairo().cairo_set_source(cr_, pattern);
    if (WantsCoverageFill(path) && FillThroughCoverage(cr_, path, Antialias() != CAIRO_ANTIALIAS_NONE)) {
      Cairo().cairo_pattern_destroy(pattern);
      return Ok;
    }
    Cairo().cairo_set_fill_rule(cr_, path.fillMode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    EmitDevicePath(cr_, path, false);
    Cairo().cairo_fill(cr_);
    Cairo().cairo_pattern_destroy(pattern);
    return Ok;
  };
  const Status s = Draw(true, paint);
  if (s == Ok && Records() != nullptr && !path.Empty()) {
    Color c;
    if (RecordsAsPath(brush, &c)) {
      MetafileOp op;
      op.path = path;
      op.argb = c.GetValue();
      RecordPath(std::move(op));
    } else {
      RecordPatch(path.bounds, paint);
    }
  }
  return s;
}

Status Graphics::FillMasks(const Brush* brush, const MaskPlacement* masks, size_t count) {
  if (brush == nullptr || (masks == nullptr && count > 0)) return Report(InvalidParameter);
  if (count == 0) return Ok;
  // A solid colour over a rectangular clip is blended straight into the pixels.
  Color color;
  const bool direct = brush->GetType() == BrushTypeSolidColor && compositingMode_ == CompositingModeSourceOver &&
                      static_cast<const SolidBrush*>(brush)->GetColor(&color) == Ok && RectangularClip();
  const uint32_t solid = direct ? PremultipliedSolid(color.GetValue()) : 0;
  return Report(Draw(true, [&] {
    if (direct && BlendMasksDirect(solid, masks, count)) return Ok;
    Status ps;
    cairo_pattern_t* pattern = brush->CreatePattern(DrawMatrix(), Filter(), &ps);
    if (pattern == nullptr) return ps;
    ApplyCommonState(CAIRO_ANTIALIAS_NONE);
    Cairo().cairo_set_source(cr_, pattern);
    for (size_t i = 0; i < count; ++i) {
      const CoverageMask* m = masks[i].mask;
      cairo_surface_t* surface = m->NewSurface();
      Cairo().cairo_mask_surface(cr_, surface, double(masks[i].x) + m->Left(), double(masks[i].y) + m->Top());
      Cairo().cairo_surface_destroy(surface);
    }
    Cairo().cairo_pattern_destroy(pattern);
    return Ok;
  }));
}

bool Graphics::RectangularClip() {
  if (rectClipOf_ == clip_ && rectClipKnown_) return rectClip_;
  rectClipOf_ = clip_;
  rectClipKnown_ = true;
  rectClip_ = true;
  rectClipBox_ = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  PixelBox box;
  for (const ClipNode* n = clip_.get(); n != nullptr && rectClip_; n = n->next.get()) {
    rectClip_ = ClipPixelBox(n->path, &box);
    rectClipBox_ = {std::max(rectClipBox_.x0, box.x0), std::max(rectClipBox_.y0, box.y0),
                    std::min(rectClipBox_.x1, box.x1), std::min(rectClipBox_.y1, box.y1)};
  }
  return rectClip_;
}

bool Graphics::BlendMasksDirect(uint32_t solid, const MaskPlacement* masks, size_t count) {
  cairo_surface_t* s = Cairo().cairo_get_target(cr_);
  if (Cairo().cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const cairo_format_t format = Cairo().cairo_image_surface_get_format(s);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
  const DrawTile& tile = target_->Tiles()[size_t(tile_ - tiles_.data())];
  Cairo().cairo_surface_flush(s);
  PixelTarget t{Cairo().cairo_image_surface_get_data(s), Cairo().cairo_image_surface_get_stride(s), tile.x, tile.y,
                Cairo().cairo_image_surface_get_width(s), Cairo().cairo_image_surface_get_height(s)};
  if (t.data == nullptr) return false;
  const PixelBox& clip = rectClipBox_;
  if (!clip.Empty())
    for (size_t i = 0; i < count; ++i) {
      const CoverageMask* m = masks[i].mask;
      BlendSolidMask(t, clip, solid,
                     {m->Data(), m->Stride(), m->Width(), m->Height(), masks[i].x + m->Left(), masks[i].y + m->Top()});
    }
  Cairo().cairo_surface_mark_dirty(s);
  return true;
}

bool Graphics::BlendPixelsDirect(cairo_surface_t* source, int32_t x, int32_t y, const PixelBox& area) {
  cairo_surface_t* s = Cairo().cairo_get_target(cr_);
  if (Cairo().cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE ||
      Cairo().cairo_surface_get_type(source) != CAIRO_SURFACE_TYPE_IMAGE ||
      Cairo().cairo_image_surface_get_format(source) != CAIRO_FORMAT_ARGB32)
    return false;
  const cairo_format_t format = Cairo().cairo_image_surface_get_format(s);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
  const DrawTile& tile = target_->Tiles()[size_t(tile_ - tiles_.data())];
  Cairo().cairo_surface_flush(s);
  Cairo().cairo_surface_flush(source);
  PixelTarget t{Cairo().cairo_image_surface_get_data(s), Cairo().cairo_image_surface_get_stride(s), tile.x, tile.y,
                Cairo().cairo_image_surface_get_width(s), Cairo().cairo_image_surface_get_height(s)};
  const PixelView p{Cairo().cairo_image_surface_get_data(source), Cairo().cairo_image_surface_get_stride(source),
                    Cairo().cairo_image_surface_get_width(source), Cairo().cairo_image_surface_get_height(source), x, y};
  if (t.data == nullptr || p.data == nullptr) return false;
  const PixelBox clip{std::max(area.x0, rectClipBox_.x0), std::max(area.y0, rectClipBox_.y0),
                      std::min(area.x1, rectClipBox_.x1), std::min(area.y1, rectClipBox_.y1)};
  if (!clip.Empty()) BlendPixels(t, clip, p);
  Cairo().cairo_surface_mark_dirty(s);
  return true;
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path) {
  if (brush == nullptr || path == nullptr) return Report(InvalidParameter);
  DevicePath dp;
  if (Status s = ToDevicePath(*path, DrawMatrix(), 0, &dp); s != Ok) return Report(s);
  return Report(FillDevicePath(brush, dp));
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& rect) {
  if (brush == nullptr) return Report(InvalidParameter);
  if (!std::isfinite(rect.X) || !std::isfinite(rect.Y) || !std::isfinite(rect.Width) || !std::isfinite(rect.Height))
    return Report(InvalidParameter);
  if (!(rect.Width > 0) || !(rect.Height > 0)) return Ok;
  GraphicsPath path;
  path.AddRectangle(rect);
  return FillPath(brush, &path);
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& rect) {
  return FillRectangle(brush, RectF(float(rect.X), float(rect.Y), float(rect.Width), float(rect.Height)));
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* points, int32_t count, FillMode mode) {
  if (brush == nullptr || points == nullptr || count <= 0 || (mode != FillModeAlternate && mode != FillModeWinding))
    return Report(InvalidParameter);
  if (count < 3) return Ok;  // encloses nothing
  DevicePath dp;
  if (Status s = ToDevicePolygon(points, count, mode, DrawMatrix(), 0, &dp); s != Ok) return Report(s);
  return Report(FillDevicePath(brush, dp));
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path) {
  if (pen == nullptr || path == nullptr) return Report(InvalidParameter);
  DevicePath dp;
  if (Status s = ToDevicePath(*path, DrawMatrix(), 0, &dp); s != Ok) return Report(s);

  // The pen's shape: pen transform, then world; a width of 0 is one device pixel.
  const bool hairline = pen->GetWidth() == 0;
  Affine penToDevice = hairline ? Affine::Identity() : Then(pen->Transform(), world_);
  penToDevice.e = penToDevice.f = 0;
  if (!penToDevice.IsInvertible()) return Ok;  // a pen without area draws nothing
  // Stroke outlines must stay inside cairo's range too: the width and the miter length are cut
  // to a size that already covers far more than any surface.
  const double deviceScale = std::sqrt(std::abs(penToDevice.Det()));
  double width = hairline ? 1.0 : pen->GetWidth();
  // cairo loses strokes far wider than any target: on pixels the width is cut to one whose
  // narrowest reach still covers the whole target from the path, elsewhere to a fixed bound.
  bool bounded = false;
  const DBox area = target_ ? target_->Area(&bounded) : DBox{};
  if (hairline || !bounded || target_->IsVector() || dp.Empty()) {
    width = std::min(width, kMaxStrokeWidth / deviceScale);
  } else {
    const double gapX = std::max({0.0, area.x0 - dp.bounds.x1, dp.bounds.x0 - area.x1});
    const double gapY = std::max({0.0, area.y0 - dp.bounds.y1, dp.bounds.y0 - area.y1});
    const double reach = std::hypot(area.x1 - area.x0, area.y1 - area.y0) + std::hypot(gapX, gapY) + 2;
    const double a = penToDevice.a, b = penToDevice.b, c = penToDevice.c, d = penToDevice.d;
    const double s = a * a + b * b + c * c + d * d, det = std::abs(penToDevice.Det());
    const double maxStretch = std::sqrt((s + std::sqrt(std::max(0.0, s * s - 4 * det * det))) / 2);
    if (maxStretch > 0) width = std::min(width, 2 * reach * maxStretch / det);  // 2 reach / min stretch
  }
  const double miterLimit =
      std::clamp(double(pen->GetMiterLimit()), 1.0, std::max(1.0, kMaxStrokeWidth / (width * deviceScale)));

  Color c;
  pen->GetColor(&c);
  const std::vector<float>& dashes = pen->Dashes();
  std::vector<double> d(dashes.size());
  bool dashed = false;
  double offset = 0;
  if (!dashes.empty()) {
    double period = 0;
    for (size_t i = 0; i < dashes.size(); ++i) {
      d[i] = double(dashes[i]) * width;
      period += d[i];
    }
    if (dashes.size() % 2) period *= 2;
    const double devicePeriod = period * deviceScale;
    offset = double(pen->GetDashOffset()) * width;
    dashed = std::isfinite(period) && std::isfinite(offset) && devicePeriod >= kMinDashPeriod &&
             PolygonLength(dp) / devicePeriod <= kMaxDashCount;
  }
  auto paint = [&] {
    if (dp.Empty()) return Ok;
    ApplyCommonState(Antialias());
    if (const Brush* brush = pen->GetBrush()) {
      Status ps;
      cairo_pattern_t* pattern = brush->CreatePattern(DrawMatrix(), Filter(), &ps);
      if (pattern == nullptr) return ps;
      Cairo().cairo_set_source(cr_, pattern);  // placed in device space: the matrix below shapes the pen only
      Cairo().cairo_pattern_destroy(pattern);
    } else {
      Cairo().cairo_set_source_rgba(cr_, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
    }
    EmitDevicePath(cr_, dp, true);  // the path is fixed in device space; the matrix below shapes the pen
    cairo_matrix_t m{penToDevice.a, penToDevice.b, penToDevice.c, penToDevice.d, 0, 0};
    Cairo().cairo_set_matrix(cr_, &m);
    Cairo().cairo_set_line_width(cr_, width);
    Cairo().cairo_set_line_cap(cr_, CapFor(pen->GetStartCap()));
    Cairo().cairo_set_line_join(cr_, JoinFor(pen->GetLineJoin()));
    Cairo().cairo_set_miter_limit(cr_, miterLimit);
    if (dashed) Cairo().cairo_set_dash(cr_, d.data(), int(d.size()), offset);
    Cairo().cairo_stroke(cr_);
    Cairo().cairo_set_dash(cr_, nullptr, 0, 0);
    return Ok;
  };
  const Status s = Draw(true, paint);
  if (s == Ok && Records() != nullptr && !dp.Empty()) {
    // A round pen of one width in device space, solid and opaque, is a path record.
    const double a = penToDevice.a, b = penToDevice.b, pc = penToDevice.c, pd = penToDevice.d;
    const bool round = std::abs(a * a + b * b - (pc * pc + pd * pd)) <= 1e-6 * (a * a + b * b) &&
                       std::abs(a * pc + b * pd) <= 1e-6 * (a * a + b * b);
    if (round && !dashed && pen->GetBrush() == nullptr && RecordsAsPath(nullptr, &c)) {
      MetafileOp op;
      op.kind = MetafileOp::Stroke;
      op.path = dp;
      op.argb = c.GetValue();
      op.width = width * deviceScale;
      op.cap = pen->GetStartCap();
      op.join = pen->GetLineJoin();
      op.miterLimit = miterLimit;
      RecordPath(std::move(op));
    } else {
      const double reach = width * std::sqrt(a * a + b * b + pc * pc + pd * pd) * std::max(1.0, miterLimit) + 2;
      const DBox box{dp.bounds.x0 - reach, dp.bounds.y0 - reach, dp.bounds.x1 + reach, dp.bounds.y1 + reach};
      RecordPatch(box, paint);
    }
  }
  return Report(s);
}

Status Graphics::DrawImage(Image* image, const PointF* points, int32_t count, float srcx, float srcy,
                           float srcwidth, float srcheight, Unit srcUnit, const ImageAttributes* attributes) {
  if (image == nullptr || points == nullptr) return Report(InvalidParameter);
  if (count != 3) return Report(count == 4 ? NotImplemented : InvalidParameter);
  if (srcUnit != UnitPixel) return Report(NotImplemented);
  if (!FinitePoint(points[0]) || !FinitePoint(points[1]) || !FinitePoint(points[2]) || !std::isfinite(srcx) ||
      !std::isfinite(srcy) || !std::isfinite(srcwidth) || !std::isfinite(srcheight))
    return Report(InvalidParameter);
  if (srcwidth == 0 || srcheight == 0) return Ok;

  const double sx0 = std::min<double>(srcx, double(srcx) + srcwidth), sx1 = std::max<double>(srcx, double(srcx) + srcwidth);
  const double sy0 = std::min<double>(srcy, double(srcy) + srcheight), sy1 = std::max<double>(srcy, double(srcy) + srcheight);
  const DBox wanted{sx0, sy0, sx1, sy1};

  // Image pixels to world: the source rectangle onto the parallelogram.
  const PointF &ul = points[0], &ur = points[1], &ll = points[2];
  Affine toWorld;
  toWorld.a = (double(ur.X) - ul.X) / srcwidth;
  toWorld.b = (double(ur.Y) - ul.Y) / srcwidth;
  toWorld.c = (double(ll.X) - ul.X) / srcheight;
  toWorld.d = (double(ll.Y) - ul.Y) / srcheight;
  toWorld.e = ul.X - srcx * toWorld.a - srcy * toWorld.c;
  toWorld.f = ul.Y - srcx * toWorld.b - srcy * toWorld.d;
  const Affine toDevice = Then(toWorld, DrawMatrix());
  if (!toDevice.IsInvertible()) return Ok;  // degenerate parallelogram

  const bool adjusted = attributes != nullptr && (attributes->BitmapKey().set ||
                                                  (attributes->BitmapMatrix().set && !AlphaOnly(attributes->BitmapMatrix().matrix)));
  int32_t reduceX = 1, reduceY = 1;
  if (!adjusted) SourceReduction(toDevice, Filter(), reduceX, reduceY);
  ImageSource src;
  if (Status s = AcquireImageSource(image, &src, &wanted, reduceX, reduceY); s != Ok) return Report(s);
  // Only the part of the source rectangle that lies on the image is drawn.
  const DBox part = wanted.Intersect(DBox{0, 0, double(src.width), double(src.height)});
  if (part.IsEmpty()) return Ok;

  double alpha = 1.0;
  const ImageAttributes::Key* key = nullptr;
  const ColorMatrix* general = nullptr;
  if (attributes != nullptr) {
    if (attributes->BitmapKey().set) key = &attributes->BitmapKey();
    if (attributes->BitmapMatrix().set) {
      const ColorMatrix& m = attributes->BitmapMatrix().matrix;
      if (AlphaOnly(m))
        alpha = std::clamp(double(m.m[3][3]), 0.0, 1.0);
      else
        general = &m;
    }
  }
  if (key != nullptr || general != nullptr) {
    ImageSource adjusted;
    if (Status s = RasterCopy(src, key, general, &adjusted); s != Ok) return Report(s);
    src = std::move(adjusted);
  }

  const Affine surfaceToDevice =
      Then(Then(Affine::Scaling(src.scaleX, src.scaleY), Affine::Translation(-src.originX, -src.originY)), toDevice);
  DevicePath shape;
  shape.types = {PathPointTypeStart, PathPointTypeLine, PathPointTypeLine,
                 uint8_t(PathPointTypeLine | PathPointTypeCloseSubpath)};
  shape.pts.reserve(4);
  const double cx[4] = {part.x0, part.x1, part.x1, part.x0}, cy[4] = {part.y0, part.y0, part.y1, part.y1};
  for (int i = 0; i < 4; ++i) {
    double x = cx[i], y = cy[i];
    toDevice.Apply(x, y);
    shape.pts.push_back({x, y});
  }
  shape.bounds = part.Transformed(toDevice);

  // Whole surface pixels onto whole device pixels over a rectangular clip are blended straight
  // into the target: cairo's set-up would cost more than the pixels of a small image.
  PixelBox area;
  int32_t offsetX = 0, offsetY = 0;
  const bool direct = alpha == 1.0 && Filter() == CAIRO_FILTER_NEAREST &&
                      compositingMode_ == CompositingModeSourceOver && DrawsPixels() && Records() == nullptr &&
                      WholePixelPlacement(surfaceToDevice, shape.bounds, offsetX, offsetY, area) && RectangularClip();

  auto paint = [&] {
    if (direct && BlendPixelsDirect(src.surface, offsetX, offsetY, area)) return Ok;
    cairo_pattern_t* pattern = Cairo().cairo_pattern_create_for_surface(src.surface);
    const Affine inv = surfaceToDevice.Inverse();
    cairo_matrix_t pm{inv.a, inv.b, inv.c, inv.d, inv.e, inv.f};
    Cairo().cairo_pattern_set_matrix(pattern, &pm);
    Cairo().cairo_pattern_set_filter(pattern, Filter());
    Cairo().cairo_pattern_set_extend(pattern, src.raster ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    ApplyCommonState(Antialias());
    Cairo().cairo_save(cr_);
    EmitDevicePath(cr_, shape, false);
    Cairo().cairo_clip(cr_);
    Cairo().cairo_set_source(cr_, pattern);
    if (alpha < 1.0)
      Cairo().cairo_paint_with_alpha(cr_, alpha);
    else
      Cairo().cairo_paint(cr_);
    Cairo().cairo_restore(cr_);
    Cairo().cairo_pattern_destroy(pattern);
    return Ok;
  };
  const Status s = Draw(true, paint);
  if (s == Ok && Records() != nullptr) RecordPatch(shape.bounds, paint);
  return Report(s);
}

Status Graphics::DrawImage(Image* image, const RectF& dest, float srcx, float srcy, float srcwidth,
                           float srcheight, Unit srcUnit, const ImageAttributes* attributes) {
  const PointF pts[3] = {PointF(dest.X, dest.Y), PointF(dest.X + dest.Width, dest.Y),
                         PointF(dest.X, dest.Y + dest.Height)};
  return DrawImage(image, pts, 3, srcx, srcy, srcwidth, srcheight, srcUnit, attributes);
}

Status Graphics::DrawImage(Image* image, const Rect& dest, int32_t srcx, int32_t srcy, int32_t srcwidth,
                           int32_t srcheight, Unit srcUnit, const ImageAttributes* attributes) {
  const RectF d(float(dest.X), float(dest.Y), float(dest.Width), float(dest.Height));
  return DrawImage(image, d, float(srcx), float(srcy), float(srcwidth), float(srcheight), srcUnit, attributes);
}

}  // namespace vx::gdip
