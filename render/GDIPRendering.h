// The drawing back end: one graphics (on a device context, a caller's graphics or an image), the
// current path and point, colours and line style, and the clip. Paths arrive in world
// coordinates (already through the content's CTM); the world transform maps them to the device.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/uGlobals.h"
#include "core/uPDFMatrix.h"
#include "platform/gdiplus/CoverageMask.h"
#include "render/GDIPTypes.h"
#include "render/GenericShape.h"
#include "render/Polygon.h"
#include "render/ShapeCanvas.h"

namespace vx {

class TGlyphMaskCache;

class TGDIPRendering : public TShapeCanvas {
 public:
  TGDIPRendering();
  ~TGDIPRendering() override;
  TGDIPRendering(const TGDIPRendering&) = delete;
  TGDIPRendering& operator=(const TGDIPRendering&) = delete;

  // ---- set-up: one of the three INIT operations, once ----
  // A graphics on the canvas's device context.
  void INITGdipGraphicFromCanvas(gdip::HDC Canvas);
  // The caller's graphics, which stays the caller's.
  void INITGdipGraphicFromGPGraphics(TGPGraphics* Graphics);
  // A graphics on a bitmap or on a metafile being recorded.
  void INITGdipGraphicWithGPImage(TGPImage* Image);
  // Anti-aliasing, single-bit text, default interpolation, half-pixel offset, linear compositing.
  void SetDefaultGPGraphicsConfiguration();
  // Clip to the page rectangle at (OffsetX, OffsetY), page width by height.
  void INITInitialClipRegion(float OffsetX, float OffsetY);
  void SetPageSize(float Width, float Height) {
    FPageWidth = Width;
    FPageHeight = Height;
  }
  // Null when no graphics could be made; every drawing call then does nothing.
  TGPGraphics* Graphics() const { return FGPGraphics; }

  // ---- state ----
  void SetFillColor(TARGBColorByte Color) { FFillColor = Color; }
  void SetStrokeColor(TARGBColorByte Color) { FStrokeColor = Color; }
  void SetLineWidth(float NewWidth) { FLineWidth = NewWidth; }
  void SetLineCapStyle(int32_t Style) { FLineCapStyle = Style; }
  void SetLineJoinStyle(int32_t Style) { FLineJoinStyle = Style; }
  void SetMiterLimit(float Limit) { FMiterLimit = Limit; }
  void SetOverPrintMode(int32_t Style) { FOverPrintMode = Style; }
  // Entries and phase are stored times Scale: DashScaleFor(line width) turns user-space
  // lengths into the line widths StrokePath counts in.
  void SetLineDash(const TSingleDynArray& DashArray, float Phase, float Scale);
  // 1 / |LineWidth|, or 1 for a line of no width (or one too thin to invert).
  static float DashScaleFor(float LineWidth);
  // The one thin-line test: the line width through the pen's shape and the world transform
  // covers less than a device pixel (or the minimum width set), or the shape has no area. Such a
  // line is drawn one device pixel wide (or the minimum width).
  bool IsThinLine(const TPDFMatrix& PenMatrix) const;
  // The narrowest line in device pixels (IsThinLine's limit). With 1, the default, a thinner line
  // is the one-pixel line; below 1 a thinner line is drawn that wide in its pen's shape, and lines
  // between paint the share of each pixel they cover (glyph rasters).
  void SetMinLineWidth(float Pixels) { FMinLineWidth = Pixels; }
  float MinLineWidth() const { return FMinLineWidth; }
  // Axis-aligned images cover whole cells of this many device pixels a side (a raster drawn at a
  // multiple of the final resolution covers the final pixels).
  void SetImageCoverCell(int32_t Pixels) { FImageCoverCell = Pixels > 0 ? Pixels : 1; }
  // Stops using the dash; the stored array stays.
  void ClearLineDash() { FHasDashArray = false; }
  // Strokes paint with Brush instead of the stroke colour until it is reset to nil (the brush
  // must outlive the strokes).
  void SetStrokeBrush(const TGPBrush* Brush) { FStrokeBrush = Brush; }
  void SetFillMode(gdip::FillMode Mode) {
    if (FPath->GetFillMode() != Mode) EditPath().SetFillMode(Mode);
  }
  // The current path becomes a clip with this rule when the path is next ended.
  void SetClippingPath(gdip::FillMode Rule) {
    FClippingRule = Rule;
    FClipOnReset = true;
  }
  // Whether a clip waits for the path to end (and with which rule); cancelling it leaves the
  // path alone.
  bool ClipPending(gdip::FillMode& Rule) const {
    Rule = FClippingRule;
    return FClipOnReset;
  }
  void CancelPendingClip() { FClipOnReset = false; }
  void SetInterpolationMode(int32_t InterpolationMode);
  void SetSmoothingMode(int32_t SmoothingMode);

  TARGBColorByte FillColor() const { return FFillColor; }
  TARGBColorByte StrokeColor() const { return FStrokeColor; }
  float LineWidth() const { return FLineWidth; }
  bool HasDashArray() const { return FHasDashArray; }
  const TSingleDynArray& LineDashArray() const { return FLineDashArray; }
  float LineDashPhase() const { return FLineDashPhase; }
  int32_t OverPrintMode() const { return FOverPrintMode; }
  float X() const { return FX; }
  float Y() const { return FY; }

  // ---- path, in world coordinates ----
  void BeginSubPath(float NewX, float NewY) override;
  void AddLineToPath(float EndX, float EndY) override;
  void AddBezierToPath(float CtAX, float CtAY, float CtBX, float CtBY, float EndX, float EndY) override;
  void AddQBezierToPath(float QX, float QY, float EndX, float EndY) override;
  // A closed figure; the current point stays.
  void AddRectangleToPath(float ALeft, float ATop, float AWidth, float AHeight);
  // The inscribed ellipse; the current point becomes (X + Width, Y + Height).
  void AddEllipseToPath(float X, float Y, float Width, float Height);
  // Closes the figure; the current point returns to the figure's start.
  void ClosePath() override;
  void CloseSubPaths();
  // Applies a pending clip (intersected with the clip in force), then empties the path.
  void ResetPath() override;
  const TGPGraphicsPath& CurrentPath() const { return *FPath; }
  // The current path for a saved state, shared until either side changes it (the back end
  // copies before its first change); empty paths share one object. Snapshots that may come to
  // hold copies of their own hold at most kMaxSavedPathPoints points together: past that a save
  // keeps an empty path.
  static constexpr int64_t kMaxSavedPathPoints = int64_t(1) << 21;
  std::shared_ptr<const TGPGraphicsPath> CopyCurrentPath();
  // Replaces the current path by a copy of Path, or by the shared Path itself (a saved state
  // coming back; null: an empty path).
  void SetCurrentPath(const TGPGraphicsPath& Path);
  void SetCurrentPath(std::shared_ptr<const TGPGraphicsPath> Path);

  // ---- painting ----
  // The current path with its own fill mode, in the fill colour.
  void FillPath() override;
  // Strokes the current path with a pen shaped by (PenScaleX, 0, 0, PenScaleY).
  void StrokePath(float PenScaleX, float PenScaleY) override;
  // Strokes the current path with a pen of the line width in user space, shaped by the linear
  // part of PenMatrix (the content's CTM): a rotated or skewed CTM keeps the width it gives.
  // Dash entries count in line widths measured in the pen's space (user space); a thin line
  // (IsThinLine) is one device pixel wide and its dashes are laid out in device pixels at the
  // pen's mean stretch. The path is not emptied.
  void StrokePath(const TPDFMatrix& PenMatrix);
  void FillPath(const TGPBrush& Brush, const TGPGraphicsPath& Dest);
  void FillPath(TARGBColorByte Color, const TGPGraphicsPath& Dest);
  // Even-odd fill of the polygon's points.
  void FillPolygon(const TGPBrush& Brush, const TPolygon& Dest);
  void FillPolygon(TARGBColorByte Color, const TPolygon& Dest);
  // Small solid polygons in their own colours, in one drawing call.
  void FillSolidPolygons(const TGPPointF* Points, const gdip::Graphics::SolidPolygon* Polygons, size_t Count);
  // Without anti-aliasing; the rectangle may be given in either order.
  void FillRectangle(const TGPBrush& Brush, const TRectF& Dest);
  void FillRectangle(TARGBColorByte Color, const TRectF& Dest);
  // The same in device pixels; the stored matrix is applied again afterwards.
  void FillRectangleNoScale(const TGPBrush& Brush, const TRectF& Dest);
  void FillRectangleNoScale(TARGBColorByte Color, const TRectF& Dest);
  // Replays the shape's commands through Mat into this back end.
  void DrawShape(const TGenericShape& Shape, const TPDFMatrix& Mat);
  // ---- glyph runs ----
  // Whether glyphs can be painted from cached coverage masks (a graphics drawing pixels).
  bool CanPaintGlyphMasks() const;
  // From here to FillGlyphRun, glyph outlines that Cache can hold (it must outlive the glyph
  // shapes' use) are kept aside instead of joining the current path.
  void BeginGlyphRun(TGlyphMaskCache& Cache);
  // Paints the glyphs kept aside in the fill colour, then stops keeping them.
  void FillGlyphRun();
  bool TakeShape(const TGenericShape& Shape, const TPDFMatrix& Mat) override;
  // Draws the Width x Height pixels of Bitmap onto the parallelogram of its upper-left,
  // upper-right and lower-left corners, with a constant alpha and, when SetColorKey, the
  // colours from Min to Max left out. An image the layer cannot draw for lack of memory is
  // drawn again in three bands; the result is the first failure, or lxOK.
  TLumarexStatus DrawGpImage(float ULX, float ULY, float URX, float URY, float LLX, float LLY, uint8_t Alpha,
                             TGPImage* Bitmap, int32_t Width, int32_t Height, bool SetColorKey,
                             TARGBColorByte Min, TARGBColorByte Max, int32_t InterpolationMode);
  // The Source rectangle of Bitmap into the Dest rectangle, in device pixels, with this
  // interpolation for this draw only; the stored matrix is applied again afterwards.
  void DrawGPBitmapNoScale(TGPImage* Bitmap, const TRectF& Dest, const TRectF& Source, int32_t InterpolationMode);

  // ---- clip ----
  void SetClippingRegion(const TGPRegion& ClipRegion, gdip::CombineMode combineMode);
  void SetClippingRegion(const TRectF& Rect, gdip::CombineMode combineMode);
  // The clip in force as a shared, immutable snapshot: taking one while the clip and the world
  // transform are unchanged hands out the same object again.
  std::shared_ptr<const TGPRegion> GetCurrentClipRegion();
  // False (Rect unchanged) when the clip is infinite or cannot be read.
  bool GetCurrentClipRect(TRectF& Rect);
  TGPRect GetRegionBounds(const TGPRegion& ClipRegion) const;
  bool IsInfiniteRegion(const TGPRegion& R) const;
  bool PointInClip(const TGPPointF& aPoint) const;
  // Whether any part of the rectangle may be visible.
  bool RectInClip(const TGPRect& aRect) const;

  // ---- transformation and coordinates ----
  // Stores the six values (a, b, c, d, e, f) and makes them the world transform.
  void SetTransformationMatrix(float ScaleX, float RotateX, float RotateY, float ScaleY, float OriginX,
                               float OriginY);
  void SetTransformationMatrix(const TPDFMatrix& Matrix);
  // The stored values, whatever the world transform has become since.
  TPDFMatrix GetTransformationMatrix() const;
  // World transform := Matrix × world (BeforeAfter) or world × Matrix; stored values unchanged.
  void AddTransformationMatrix(const TPDFMatrix& Matrix, bool BeforeAfter);
  // World transform := a rotation (degrees) or a scale; stored values unchanged.
  void SetRotation(float Rotation);
  void SetScale(float ScaleX, float ScaleY);
  // World to device (Word2Device) or back.
  void TranslatePoint(TGPPointF& Point, bool Word2Device) const;
  // Snaps a world point to the device pixel grid (halves to even).
  void AdjustPoint(TGPPointF& Point) const;
  // Both corners from world to device.
  void TransformRect(TRectF& RCT) const;

 private:
  // Hands World to the graphics when it can be inverted; otherwise nothing is drawn under it.
  void ApplyWorld(const gdip::Affine& World);
  // Moves the corners of a parallelogram that is axis-aligned on the device outward to whole
  // device pixels (GDIPImage.cpp); any other shape is left as it is.
  void CoverWholePixels(float& ULX, float& ULY, float& URX, float& URY, float& LLX, float& LLY) const;
  bool CanDraw() const { return FGPGraphics != nullptr && FWorldUsable; }
  void AfterInit();
  void IntersectClipWithPath();
  // The current path for a change, copied first when a saved state shares it.
  TGPGraphicsPath& EditPath();
  std::shared_ptr<const TGPGraphicsPath> CopyEmptyPath();
  void ReleaseUnheldSnapshot();
  void StrokeWithPen(const gdip::Affine& PenShape);
  bool IsThinLine(const gdip::Affine& PenShape) const;
  gdip::SolidBrush& SolidBrushOf(TARGBColorByte Color);

  bool FExtGraphics = false;
  float FX = 0, FY = 0;
  float FStartX = 0, FStartY = 0;  // start of the current figure
  TARGBColorByte FFillColor{255, 0, 0, 0};
  TARGBColorByte FStrokeColor{255, 0, 0, 0};
  float FLineWidth = 0;
  float FMinLineWidth = 1;
  int32_t FImageCoverCell = 1;
  int32_t FLineCapStyle = 0;
  int32_t FLineJoinStyle = 0;
  float FMiterLimit = 0;
  bool FHasDashArray = false;
  TSingleDynArray FLineDashArray;
  float FLineDashPhase = 0;
  gdip::HDC FCanvas = nullptr;
  int32_t FOverPrintMode = 0;
  TGPGraphics* FGPGraphics = nullptr;
  std::unique_ptr<TGPGraphics> FOwnGraphics;
  // The current path, possibly shared with saved states: changed only through EditPath.
  std::shared_ptr<const TGPGraphicsPath> FPath = std::make_shared<TGPGraphicsPath>(gdip::FillModeAlternate);
  std::unique_ptr<TGPRegion> FInitClipRegion;
  std::shared_ptr<const TGPRegion> FClipSnapshot;  // the last snapshot handed out
  std::shared_ptr<const TGPGraphicsPath> FEmptyPath;
  // The last snapshot of a non-empty path handed out, and the points all such snapshots hold.
  std::shared_ptr<const TGPGraphicsPath> FPathSnapshot;
  std::shared_ptr<int64_t> FSavedPathPoints = std::make_shared<int64_t>(0);
  bool FCollectGlyphs = false;
  std::vector<gdip::MaskPlacement> FGlyphRun;
  TGlyphMaskCache* FGlyphMasks = nullptr;
  float FPageHeight = 0, FPageWidth = 0;
  float FScaleX = 1, FScaleY = 1, FRotateX = 0, FRotateY = 0, FOriginX = 0, FOriginY = 0;
  int32_t FRotation = 0;
  bool FClipOnReset = false;
  gdip::FillMode FClippingRule = gdip::FillModeAlternate;
  const TGPBrush* FStrokeBrush = nullptr;

  gdip::Affine FWorld;       // the world transform asked for
  bool FWorldUsable = true;  // FWorld could be handed to the graphics
  // Reused for every paint: no allocation per operation.
  gdip::Pen FPen{gdip::Color(), 1.0f};
  gdip::SolidBrush FBrush{gdip::Color()};
  TSingleDynArray FDashScratch;
};

}  // namespace vx
