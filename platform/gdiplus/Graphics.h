// Graphics: draws on a bitmap, a DC or a metafile being recorded. Everything the model keeps
// (world transform, clip, quality settings) lives here and is handed to cairo per operation;
// invalid input is refused with a status and leaves the graphics as it was.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdiplus/Brush.h"
#include "platform/gdiplus/CairoLibrary.h"
#include "platform/gdiplus/CoverageMask.h"
#include "platform/gdiplus/DeviceContext.h"
#include "platform/gdiplus/DrawTarget.h"
#include "platform/gdiplus/GdiPlusEnums.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/LastStatus.h"
#include "platform/gdiplus/MaskBlend.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Image.h"
#include "platform/gdiplus/ImageAttributes.h"
#include "platform/gdiplus/Matrix.h"
#include "platform/gdiplus/Pen.h"
#include "platform/gdiplus/Region.h"
#include "platform/gdiplus/TransformOps.h"

namespace vx::gdip {

class Graphics : public TransformOps<Graphics>, public LastStatus {
 public:
  // On a bitmap (not an indexed one) or on a metafile being recorded (one graphics per
  // metafile; the recording is complete when that graphics is deleted).
  explicit Graphics(Image* image);
  explicit Graphics(HDC hdc);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // Null when the graphics cannot be made; `status` (optional) tells why.
  static std::unique_ptr<Graphics> FromImage(Image* image, Status* status = nullptr);
  static std::unique_ptr<Graphics> FromHDC(HDC hdc, Status* status = nullptr);

  bool IsValid() const { return target_ != nullptr; }

  // Writes everything drawn into the target's memory.
  Status Flush(FlushIntention intention = FlushIntentionFlush);
  // A DC over the target. Until ReleaseHDC, drawing calls answer ObjectBusy.
  HDC GetHDC();
  Status ReleaseHDC(HDC hdc);

  // ---- settings ----
  Status SetSmoothingMode(SmoothingMode mode);
  SmoothingMode GetSmoothingMode() const { return smoothing_; }
  Status SetInterpolationMode(InterpolationMode mode);
  InterpolationMode GetInterpolationMode() const { return interpolation_; }
  Status SetPixelOffsetMode(PixelOffsetMode mode);
  PixelOffsetMode GetPixelOffsetMode() const { return pixelOffset_; }
  Status SetCompositingQuality(CompositingQuality quality);
  CompositingQuality GetCompositingQuality() const { return compositingQuality_; }
  Status SetCompositingMode(CompositingMode mode);
  CompositingMode GetCompositingMode() const { return compositingMode_; }
  Status SetTextRenderingHint(TextRenderingHint hint);
  TextRenderingHint GetTextRenderingHint() const { return textHint_; }
  // Pixels only (UnitDisplay is the same here); other units give NotImplemented.
  Status SetPageUnit(Unit unit);
  Unit GetPageUnit() const { return pageUnit_; }
  // 1 only.
  Status SetPageScale(float scale);
  float GetPageScale() const { return 1.0f; }
  float GetDpiX() const;
  float GetDpiY() const;

  // ---- world transform (TransformOps; refused when it would not be invertible) ----
  // Between world and device (page) coordinates.
  Status TransformPoints(CoordinateSpace dest, CoordinateSpace src, PointF* points, int32_t count);
  Status TransformPoints(CoordinateSpace dest, CoordinateSpace src, Point* points, int32_t count);

  // ---- clip (device space, hard-edged); Replace and Intersect ----
  Status SetClip(const Region* region, CombineMode mode = CombineModeReplace);
  Status SetClip(const GraphicsPath* path, CombineMode mode = CombineModeReplace);
  Status SetClip(const RectF& rect, CombineMode mode = CombineModeReplace);
  Status SetClip(const Rect& rect, CombineMode mode = CombineModeReplace);
  Status IntersectClip(const RectF& rect) { return SetClip(rect, CombineModeIntersect); }
  Status IntersectClip(const Region* region) { return SetClip(region, CombineModeIntersect); }
  Status ResetClip();
  // The clip in world coordinates.
  Status GetClip(Region* region) const;
  Status GetClipBounds(RectF* rect) const;
  Status GetClipBounds(Rect* rect) const;
  bool IsClipEmpty() const;
  // Inside the clip and the target's pixels.
  bool IsVisible(const PointF& point) const;
  bool IsVisible(float x, float y) const { return IsVisible(PointF(x, y)); }
  // Whether any part of the rectangle may be visible (tested against the clip's bounds).
  bool IsVisible(const RectF& rect) const;
  bool IsVisible(const Rect& rect) const;

  // ---- drawing ----
  // Paints the clip's area with `color`, ignoring the world transform.
  Status Clear(const Color& color);
  Status FillPath(const Brush* brush, const GraphicsPath* path);
  Status DrawPath(const Pen* pen, const GraphicsPath* path);
  Status FillRectangle(const Brush* brush, const RectF& rect);
  Status FillRectangle(const Brush* brush, float x, float y, float width, float height) {
    return FillRectangle(brush, RectF(x, y, width, height));
  }
  Status FillRectangle(const Brush* brush, const Rect& rect);
  Status FillPolygon(const Brush* brush, const PointF* points, int32_t count, FillMode mode = FillModeAlternate);
  // Solid polygons, each `count` points from `first` in `points` and its own colour, filled
  // one after another as FillPolygon does (even-odd), in one drawing call; under a rectangular
  // clip they are blended straight into the pixels.
  struct SolidPolygon {
    ARGB argb = 0;
    int32_t first = 0, count = 0;
  };
  Status FillSolidPolygons(const PointF* points, const SolidPolygon* polygons, size_t count);
  // Paints coverage masks with `brush` at their whole device pixels, under the clip.
  Status FillMasks(const Brush* brush, const MaskPlacement* masks, size_t count);
  // Where drawn geometry lands on the device: the world transform and the pixel-offset shift.
  Affine DeviceTransform() const { return DrawMatrix(); }
  // Whether drawing lands on pixels (not on a metafile being recorded).
  bool DrawsPixels() const { return target_ && !target_->IsVector(); }
  bool Antialiased() const { return Antialias() != CAIRO_ANTIALIAS_NONE; }
  // The source rectangle of `image` onto the parallelogram of `points` (upper-left, upper-right,
  // lower-left corners), in pixels. A degenerate parallelogram draws nothing.
  Status DrawImage(Image* image, const PointF* points, int32_t count, float srcx, float srcy, float srcwidth,
                   float srcheight, Unit srcUnit, const ImageAttributes* attributes = nullptr);
  Status DrawImage(Image* image, const RectF& dest, float srcx, float srcy, float srcwidth, float srcheight,
                   Unit srcUnit, const ImageAttributes* attributes = nullptr);
  Status DrawImage(Image* image, const Rect& dest, int32_t srcx, int32_t srcy, int32_t srcwidth,
                   int32_t srcheight, Unit srcUnit, const ImageAttributes* attributes = nullptr);

 private:
  friend class TransformOps<Graphics>;
  const Affine& TransformValue() const { return world_; }
  Status SetTransformValue(const Affine& m);
  void Init(Status s);
  // A drawing call: Paint (returning a status) runs once for each tile of the target with cr_
  // on that tile and the clip applied; the result is the first failure, or Ok.
  template <class Paint>
  Status Draw(bool injectable, Paint&& paint) {
    if (Status s = BeginDraw(injectable); s != Ok) return s;
    Status result = Ok;
    for (TileContext& t : tiles_) {
      tile_ = &t;
      cr_ = t.cr;
      ApplyClip();
      Status s = EndTile(paint());
      if (result == Ok) result = s;
    }
    target_->End();
    return result;
  }
  // Opens a drawing call: target ready, contexts sane.
  Status BeginDraw(bool injectable);
  // Closes a tile's part; a context left in an error state is replaced.
  Status EndTile(Status s);
  void ResetContext();
  bool ContextsReady() const;
  void ApplyClip();
  void ApplyCommonState(cairo_antialias_t aa);
  cairo_antialias_t Antialias() const;
  cairo_filter_t Filter() const;
  // Device shift of the drawn geometry for the pixel-offset mode.
  double PixelShift() const;
  Affine DrawMatrix() const { return Then(world_, Affine::Translation(PixelShift(), PixelShift())); }
  Status CombineClip(ClipList list, CombineMode mode);
  Status FillDevicePath(const Brush* brush, const DevicePath& path);
  // Whether the clip keeps a rectangle of pixels, then in rectClipBox_ (kept for the clip last
  // asked).
  bool RectangularClip();
  // Blends the masks in `solid` (premultiplied) into the current tile's pixels under the
  // rectangular clip; false, drawing nothing, when the tile's surface is not 32-bit pixels.
  bool BlendMasksDirect(uint32_t solid, const MaskPlacement* masks, size_t count);
  // Blends the pixels of `source` (premultiplied ARGB32) whose top-left pixel lands on device
  // pixel (x, y), inside `area`, into the current tile under the rectangular clip; false, drawing
  // nothing, when either surface is not 32-bit pixels.
  bool BlendPixelsDirect(cairo_surface_t* source, int32_t x, int32_t y, const PixelBox& area);

  // ---- records of a metafile target (GraphicsRecord.cpp) ----
  // Null unless the target keeps records and still holds all of them.
  MetafileRecords* Records() const {
    MetafileRecords* r = target_ ? target_->Records() : nullptr;
    return r != nullptr && r->Complete() ? r : nullptr;
  }
  // Whether a drawing in `brush` (null: `color`) is kept as a path record.
  bool RecordsAsPath(const Brush* brush, Color* color) const;
  void RecordPath(MetafileOp op);
  // The drawing of `paint` over `box` (device space), kept as a bitmap record.
  template <class Paint>
  void RecordPatch(const DBox& box, Paint&& paint) {
    TileContext t;
    cairo_surface_t* s = BeginPatch(box, &t);
    if (s == nullptr) return;
    TileContext* savedTile = tile_;
    cairo_t* savedCr = cr_;
    tile_ = &t;
    cr_ = t.cr;
    ApplyClip();
    paint();
    tile_ = savedTile;
    cr_ = savedCr;
    EndPatch(s, &t);
  }

  // One cairo context per tile of the target, with the clip it holds.
  struct TileContext {
    cairo_t* cr = nullptr;
    ClipList appliedClip;
    bool clipApplied = false;
  };

  cairo_surface_t* BeginPatch(const DBox& box, TileContext* t);
  void EndPatch(cairo_surface_t* s, TileContext* t);

  std::unique_ptr<DrawTarget> target_;
  std::vector<TileContext> tiles_;
  TileContext* tile_ = nullptr;  // the tile being drawn
  cairo_t* cr_ = nullptr;        // its context
  Affine world_;
  ClipList clip_;  // device space; null = infinite
  ClipList rectClipOf_;  // the clip RectangularClip last looked at
  bool rectClipKnown_ = false, rectClip_ = false;
  PixelBox rectClipBox_;
  HDC handedDC_ = nullptr;
  SmoothingMode smoothing_ = SmoothingModeNone;
  InterpolationMode interpolation_ = InterpolationModeBilinear;
  PixelOffsetMode pixelOffset_ = PixelOffsetModeNone;
  CompositingQuality compositingQuality_ = CompositingQualityDefault;
  CompositingMode compositingMode_ = CompositingModeSourceOver;
  TextRenderingHint textHint_ = TextRenderingHintSystemDefault;
  Unit pageUnit_ = UnitDisplay;
};

}  // namespace vx::gdip
