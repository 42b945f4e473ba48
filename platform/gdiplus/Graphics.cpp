// Graphics: creation, settings, world transform and clip.
#include "platform/gdiplus/Graphics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdiplus/ClipCollapse.h"
#include "platform/gdiplus/FaultInjection.h"

namespace vx::gdip {

Graphics::Graphics(Image* image) {
  if (!IsGdiplusStarted()) {
    Report(GdiplusNotInitialized);
    return;
  }
  Init(MakeImageTarget(image, &target_));
}

Graphics::Graphics(HDC hdc) {
  if (!IsGdiplusStarted()) {
    Report(GdiplusNotInitialized);
    return;
  }
  Init(MakeDCTarget(hdc, &target_));
}

void Graphics::Init(Status s) {
  if (s != Ok) {
    target_.reset();
    Report(s);
    return;
  }
  ResetContext();
  if (!ContextsReady()) {
    target_.reset();
    Report(OutOfMemory);
  }
}

Graphics::~Graphics() {
  if (handedDC_ != nullptr) ReleaseHDC(handedDC_);
  for (TileContext& t : tiles_)
    if (t.cr != nullptr) Cairo().cairo_destroy(t.cr);
  tiles_.clear();
  if (target_) target_->Flush();
  target_.reset();
}

std::unique_ptr<Graphics> Graphics::FromImage(Image* image, Status* status) {
  auto g = std::make_unique<Graphics>(image);
  Status s = g->GetLastStatus();
  if (status) *status = s;
  return g->IsValid() ? std::move(g) : nullptr;
}

std::unique_ptr<Graphics> Graphics::FromHDC(HDC hdc, Status* status) {
  auto g = std::make_unique<Graphics>(hdc);
  Status s = g->GetLastStatus();
  if (status) *status = s;
  return g->IsValid() ? std::move(g) : nullptr;
}

void Graphics::ResetContext() {
  for (TileContext& t : tiles_)
    if (t.cr != nullptr) Cairo().cairo_destroy(t.cr);
  tiles_.clear();
  tile_ = nullptr;
  cr_ = nullptr;
  if (!target_) return;
  for (const DrawTile& tile : target_->Tiles()) {
    cairo_t* cr = Cairo().cairo_create(tile.surface);
    if (Cairo().cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
      Cairo().cairo_destroy(cr);
      cr = nullptr;
    }
    tiles_.push_back({cr, nullptr, false});
  }
}

bool Graphics::ContextsReady() const {
  if (tiles_.empty()) return false;
  for (const TileContext& t : tiles_)
    if (t.cr == nullptr || Cairo().cairo_status(t.cr) != CAIRO_STATUS_SUCCESS) return false;
  return true;
}

Status Graphics::Flush(FlushIntention) {
  if (!target_) return Report(InvalidParameter);
  target_->Flush();
  return Ok;
}

HDC Graphics::GetHDC() {
  if (!target_) {
    Report(InvalidParameter);
    return nullptr;
  }
  if (handedDC_ != nullptr) {
    Report(ObjectBusy);
    return nullptr;
  }
  target_->Flush();
  handedDC_ = target_->MakeDC();
  if (handedDC_ == nullptr) Report(OutOfMemory);
  return handedDC_;
}

Status Graphics::ReleaseHDC(HDC hdc) {
  if (hdc == nullptr || hdc != handedDC_) return Report(InvalidParameter);
  if (hdc != GetDC(nullptr)) DeleteDC(hdc);
  handedDC_ = nullptr;
  return Ok;
}

// ---- settings ----

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
  if (mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias8x8) return Report(InvalidParameter);
  smoothing_ = mode;
  return Ok;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
  if (mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic) return Report(InvalidParameter);
  interpolation_ = mode;
  return Ok;
}

Status Graphics::SetPixelOffsetMode(PixelOffsetMode mode) {
  if (mode < PixelOffsetModeDefault || mode > PixelOffsetModeHalf) return Report(InvalidParameter);
  pixelOffset_ = mode;
  return Ok;
}

Status Graphics::SetCompositingQuality(CompositingQuality quality) {
  if (quality < CompositingQualityDefault || quality > CompositingQualityAssumeLinear)
    return Report(InvalidParameter);
  compositingQuality_ = quality;
  return Ok;
}

Status Graphics::SetCompositingMode(CompositingMode mode) {
  if (mode != CompositingModeSourceOver && mode != CompositingModeSourceCopy) return Report(InvalidParameter);
  compositingMode_ = mode;
  return Ok;
}

Status Graphics::SetTextRenderingHint(TextRenderingHint hint) {
  if (hint < TextRenderingHintSystemDefault || hint > TextRenderingHintClearTypeGridFit)
    return Report(InvalidParameter);
  textHint_ = hint;
  return Ok;
}

Status Graphics::SetPageUnit(Unit unit) {
  if (unit == UnitWorld) return Report(InvalidParameter);
  if (unit != UnitPixel && unit != UnitDisplay) return Report(NotImplemented);
  pageUnit_ = unit;
  return Ok;
}

Status Graphics::SetPageScale(float scale) {
  if (!(scale > 0) || !std::isfinite(scale)) return Report(InvalidParameter);
  return scale == 1.0f ? Ok : Report(NotImplemented);
}

float Graphics::GetDpiX() const { return target_ ? target_->DpiX() : 96.0f; }
float Graphics::GetDpiY() const { return target_ ? target_->DpiY() : 96.0f; }

cairo_antialias_t Graphics::Antialias() const {
  switch (smoothing_) {
    case SmoothingModeAntiAlias:
    case SmoothingModeAntiAlias8x8:
    case SmoothingModeHighQuality: return CAIRO_ANTIALIAS_DEFAULT;
    default: return CAIRO_ANTIALIAS_NONE;
  }
}

cairo_filter_t Graphics::Filter() const {
  switch (interpolation_) {
    case InterpolationModeNearestNeighbor: return CAIRO_FILTER_NEAREST;
    case InterpolationModeHighQuality:
    case InterpolationModeBicubic:
    case InterpolationModeHighQualityBilinear:
    case InterpolationModeHighQualityBicubic: return CAIRO_FILTER_GOOD;
    default: return CAIRO_FILTER_BILINEAR;
  }
}

// Pixel centres lie at whole coordinates except in the half-pixel modes, which are cairo's own.
double Graphics::PixelShift() const {
  if (target_ && target_->IsVector()) return 0.0;
  return pixelOffset_ == PixelOffsetModeHalf || pixelOffset_ == PixelOffsetModeHighQuality ? 0.0 : 0.5;
}

// ---- world transform ----

Status Graphics::SetTransformValue(const Affine& m) {
  if (!m.IsInvertible()) return Report(InvalidParameter);
  world_ = m;
  return Ok;
}

Status Graphics::TransformPoints(CoordinateSpace dest, CoordinateSpace src, PointF* points, int32_t count) {
  if (points == nullptr || count <= 0 || dest < CoordinateSpaceWorld || dest > CoordinateSpaceDevice ||
      src < CoordinateSpaceWorld || src > CoordinateSpaceDevice)
    return Report(InvalidParameter);
  const bool fromWorld = src == CoordinateSpaceWorld, toWorld = dest == CoordinateSpaceWorld;
  if (fromWorld == toWorld) return Ok;  // page and device coincide (pixels, scale 1)
  const Affine m = fromWorld ? world_ : world_.Inverse();
  for (int32_t i = 0; i < count; ++i) {
    double x = points[i].X, y = points[i].Y;
    m.Apply(x, y);
    points[i] = PointF(float(x), float(y));
  }
  return Ok;
}

Status Graphics::TransformPoints(CoordinateSpace dest, CoordinateSpace src, Point* points, int32_t count) {
  if (points == nullptr || count <= 0) return Report(InvalidParameter);
  std::vector<PointF> f(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) f[size_t(i)] = PointF(float(points[i].X), float(points[i].Y));
  if (Status s = TransformPoints(dest, src, f.data(), count); s != Ok) return s;
  auto toInt = [](float v) { return int32_t(std::clamp(std::nearbyint(double(v)), -2147483648.0, 2147483647.0)); };
  for (int32_t i = 0; i < count; ++i) points[i] = Point(toInt(f[size_t(i)].X), toInt(f[size_t(i)].Y));
  return Ok;
}

// ---- clip ----

Status Graphics::CombineClip(ClipList list, CombineMode mode) {
  if (mode == CombineModeReplace) {
    clip_ = std::move(list);
  } else if (mode != CombineModeIntersect) {
    return Report(NotImplemented);
  } else if (!clip_) {
    clip_ = std::move(list);
  } else if (list) {
    std::vector<const ClipNode*> nodes;
    for (const ClipNode* n = list.get(); n != nullptr; n = n->next.get()) nodes.push_back(n);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) clip_ = PushClip(clip_, (*it)->path);
  }
  // A deep chain becomes one node (on recordings, its convex head does), once every so many
  // clips: what cairo holds and re-applies stays small however many clips the content nests.
  if (clip_ && clip_->depth > kMaxClipDepth && (clip_->depth - 1) % kMaxClipDepth == 0 && target_) {
    bool bounded = false;
    const DBox area = target_->Area(&bounded);
    clip_ = bounded && !target_->IsVector() ? CollapseClip(clip_, area) : CollapseConvexClip(clip_);
  }
  return Ok;
}

Status Graphics::SetClip(const Region* region, CombineMode mode) {
  if (region == nullptr) return Report(InvalidParameter);
  return CombineClip(region->ListIn(world_), mode);
}

Status Graphics::SetClip(const GraphicsPath* path, CombineMode mode) {
  if (path == nullptr) return Report(InvalidParameter);
  DevicePath dp;
  if (Status s = ToDevicePath(*path, world_, 0, &dp); s != Ok) return Report(s);
  return CombineClip(PushClip(nullptr, std::move(dp)), mode);
}

Status Graphics::SetClip(const RectF& rect, CombineMode mode) {
  GraphicsPath path;
  path.AddRectangle(rect);
  return SetClip(&path, mode);
}

Status Graphics::SetClip(const Rect& rect, CombineMode mode) {
  return SetClip(RectF(float(rect.X), float(rect.Y), float(rect.Width), float(rect.Height)), mode);
}

Status Graphics::ResetClip() {
  clip_.reset();
  return Ok;
}

Status Graphics::GetClip(Region* region) const {
  if (region == nullptr) return Report(InvalidParameter);
  *region = Region::FromList(clip_, world_);
  return Ok;
}

Status Graphics::GetClipBounds(RectF* rect) const {
  if (rect == nullptr) return Report(InvalidParameter);
  return Region::FromList(clip_, world_).GetBounds(rect);
}

Status Graphics::GetClipBounds(Rect* rect) const {
  if (rect == nullptr) return Report(InvalidParameter);
  return Region::FromList(clip_, world_).GetBounds(rect);
}

bool Graphics::IsClipEmpty() const { return clip_ && clip_->bounds.IsEmpty(); }

bool Graphics::IsVisible(const PointF& point) const {
  if (!target_) return false;
  double x = point.X, y = point.Y;
  world_.Apply(x, y);
  bool bounded;
  DBox area = target_->Area(&bounded);
  if (bounded && (x < area.x0 || x >= area.x1 || y < area.y0 || y >= area.y1)) return false;
  return ClipContains(clip_, x, y);
}

bool Graphics::IsVisible(const RectF& rect) const {
  if (!target_) return false;
  const DBox r = DBox::Of(rect).Transformed(world_);
  if (!(r.x0 <= r.x1) || !(r.y0 <= r.y1)) return false;
  bool bounded;
  DBox area = target_->Area(&bounded);
  if (bounded && r.Intersect(area).IsEmpty()) return false;
  return !clip_ || !r.Intersect(clip_->bounds).IsEmpty();
}

bool Graphics::IsVisible(const Rect& rect) const {
  return IsVisible(RectF(float(rect.X), float(rect.Y), float(rect.Width), float(rect.Height)));
}

void Graphics::ApplyClip() {
  ClipList& applied = tile_->appliedClip;
  bool& isApplied = tile_->clipApplied;
  if (isApplied && applied == clip_) return;
  // When the clip grew from the one cairo holds, only the new paths need clipping.
  std::vector<const ClipNode*> fresh;
  bool incremental = false;
  if (isApplied && applied && clip_ && clip_->depth > applied->depth) {
    const ClipNode* n = clip_.get();
    while (n != nullptr && n->depth > applied->depth) {
      fresh.push_back(n);
      n = n->next.get();
    }
    incremental = n == applied.get();
  }
  if (!incremental) {
    Cairo().cairo_reset_clip(cr_);
    fresh.clear();
    for (const ClipNode* n = clip_.get(); n != nullptr; n = n->next.get()) fresh.push_back(n);
  }
  Cairo().cairo_identity_matrix(cr_);
  Cairo().cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  for (const ClipNode* n : fresh) {
    EmitDevicePath(cr_, n->path, false);
    // A figure of no area with a slanted edge: cairo keeps a clip of several boxes as boxes,
    // and meets each drawn polygon with them by intersecting its edges, in time quadratic in
    // the crossings of a large self-overlapping path. As a path it is clipped through a mask.
    if (DBox box; !n->path.Empty() && !n->path.IsRectangle(&box)) {
      Cairo().cairo_move_to(cr_, 0, 0);
      Cairo().cairo_line_to(cr_, 1, 1);
      Cairo().cairo_close_path(cr_);
    }
    Cairo().cairo_set_fill_rule(cr_, n->path.fillMode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    Cairo().cairo_clip(cr_);
  }
  applied = clip_;
  isApplied = true;
}

// ---- drawing frame ----

Status Graphics::BeginDraw(bool injectable) {
  if (!target_) return InvalidParameter;
  if (handedDC_ != nullptr) return ObjectBusy;
  if (injectable && TakeInjectedFailure()) return OutOfMemory;
  if (!target_->Begin()) return InvalidParameter;
  if (!ContextsReady()) ResetContext();
  if (!ContextsReady()) {
    target_->End();
    return OutOfMemory;
  }
  return Ok;
}

Status Graphics::EndTile(Status s) {
  Cairo().cairo_new_path(cr_);
  Cairo().cairo_identity_matrix(cr_);
  cairo_status_t cs = Cairo().cairo_status(cr_);
  if (cs != CAIRO_STATUS_SUCCESS) {
    // A context in error draws nothing more: this tile starts a fresh one.
    Cairo().cairo_destroy(cr_);
    tile_->cr = nullptr;
    tile_->appliedClip.reset();
    tile_->clipApplied = false;
    cairo_t* fresh = Cairo().cairo_create(target_->Tiles()[size_t(tile_ - tiles_.data())].surface);
    if (Cairo().cairo_status(fresh) == CAIRO_STATUS_SUCCESS)
      tile_->cr = fresh;
    else
      Cairo().cairo_destroy(fresh);
    cr_ = nullptr;
    return cs == CAIRO_STATUS_NO_MEMORY ? OutOfMemory : GenericError;
  }
  return s;
}

void Graphics::ApplyCommonState(cairo_antialias_t aa) {
  Cairo().cairo_identity_matrix(cr_);
  Cairo().cairo_set_operator(cr_, compositingMode_ == CompositingModeSourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
  Cairo().cairo_set_antialias(cr_, aa);
}

}  // namespace vx::gdip
