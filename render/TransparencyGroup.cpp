// Transparency groups: a form drawn into a bitmap of its own on a transparent ground (its alpha
// is what it painted), blended over its backdrop with the blend mode and weighted by a soft
// mask, by what it painted or by the fill alpha, then drawn over the target as a layer.
#include <algorithm>
#include <cmath>
#include <functional>

#include "core/PDFDocument.h"
#include "platform/gdiplus/GdiPlus.h"
#include "render/GDIPCopy.h"
#include "render/GroupSurfaceScope.h"
#include "render/SoftMask.h"
#include "render/uBlendModes.h"
#include "render/uGDIPDrawing.h"
#include "render/uRasterizer.h"

namespace vx {
namespace {

constexpr int32_t kInterpolationNearestNeighbor = 5;

TPixelPlane PlaneOf(gdip::Bitmap& B) {
  return TPixelPlane{B.Bits(), B.Stride(), int32_t(B.GetWidth()), int32_t(B.GetHeight())};
}

// Outward whole pixels of a device-space box, clamped into Limit; false when nothing is left.
bool ClampBox(double L, double T, double R, double B, const gdip::Rect& Limit, gdip::Rect& Out) {
  if (!(L <= R) || !(T <= B)) return false;
  const double l = std::max(std::floor(L), double(Limit.X)), t = std::max(std::floor(T), double(Limit.Y));
  const double r = std::min(std::ceil(R), double(Limit.GetRight())), b = std::min(std::ceil(B), double(Limit.GetBottom()));
  if (!(l < r) || !(t < b)) return false;
  Out = gdip::Rect(int32_t(l), int32_t(t), int32_t(r - l), int32_t(b - t));
  return true;
}

struct TBox {
  double L = 0, T = 0, R = -1, B = -1;
  void Add(double X, double Y, bool First) {
    if (First) {
      L = R = X;
      T = B = Y;
      return;
    }
    L = std::min(L, X), R = std::max(R, X), T = std::min(T, Y), B = std::max(B, Y);
  }
};

}  // namespace

bool TPostScriptRasterizer::FormIsComposited(const TContentWalk& Walk, TPDFDictionary* Form, bool& Isolated) const {
  if (FRasterizerMode != TRasterizerMode::rmRendering) return false;
  TPDFDictionary* group = AsDictionary(Form->FindValueByKeyName("Group", true));
  Isolated = true;
  if (group) {
    TPDFObject* i = group->FindValueByKeyName("I", true);
    if (IsBoolean(i)) Isolated = i->BoolValue();
    return true;
  }
  const AnsiString& mode = FGraphicsConfiguration.BlendMode;
  return Walk.IsTransparencyGroup || FGraphicsConfiguration.SMask || !(mode.empty() || mode == "Normal");
}

bool TPostScriptRasterizer::GroupArea(const TPDFMatrix& FormCTM, TPDFDictionary* Form, gdip::Rect& Area, bool Clipped) {
  TGDIPRendering* be = FGDIPRendering.get();
  if (!be || !be->Graphics()) return false;
  const gdip::Rect canvas(0, 0, std::max(FCanvasWidth, 0), std::max(FCanvasHeight, 0));
  TBox box;
  TRectF bbox;
  if (ArrayToRect(Form->FindValueByKeyName("BBox", true), bbox)) {
    const TPointF corners[4] = {{bbox.Left, bbox.Bottom}, {bbox.Right, bbox.Bottom}, {bbox.Right, bbox.Top},
                                {bbox.Left, bbox.Top}};
    for (int i = 0; i < 4; ++i) {
      const TPointF p = TransformPoint(FormCTM, corners[i]);
      TGPPointF d(p.X, p.Y);
      be->TranslatePoint(d, true);
      box.Add(d.X, d.Y, i == 0);
    }
    // Less than a pixel across is not drawn.
    if (!(box.R - box.L >= 1) || !(box.B - box.T >= 1)) return false;
  } else {
    box = TBox{0, 0, double(canvas.Width), double(canvas.Height)};
  }
  gdip::Rect area;
  if (!ClampBox(box.L, box.T, box.R, box.B, canvas, area)) return false;
  if (!Clipped) {
    Area = area;
    return true;
  }
  TRectF clip;
  if (be->GetCurrentClipRect(clip)) {
    TBox c;
    const TPointF corners[4] = {{clip.Left, clip.Top}, {clip.Right, clip.Top}, {clip.Right, clip.Bottom},
                                {clip.Left, clip.Bottom}};
    for (int i = 0; i < 4; ++i) {
      TGPPointF d(corners[i].X, corners[i].Y);
      be->TranslatePoint(d, true);
      c.Add(d.X, d.Y, i == 0);
    }
    if (!ClampBox(c.L, c.T, c.R, c.B, area, area)) return false;
  }
  Area = area;
  return true;
}

std::unique_ptr<gdip::Bitmap> TPostScriptRasterizer::RenderLayer(const gdip::Rect& Area, bool Clipped, bool WithPath,
                                                                 const std::function<void()>& Paint) {
  const int64_t bytes = int64_t(Area.Width) * Area.Height * 4;
  if (FGroupBytes + bytes > MaxGroupBytes) {
    ShowError("Transparency groups beyond the memory bound: group skipped");
    return nullptr;
  }
  auto surface = std::make_unique<gdip::Bitmap>(Area.Width, Area.Height, gdip::PixelFormat32bppPARGB);
  if (!surface->IsValid()) return nullptr;
  auto be = std::make_unique<TGDIPRendering>();
  be->INITGdipGraphicWithGPImage(surface.get());
  if (!be->Graphics()) return nullptr;
  be->SetPageSize(FPageWidth, FPageHeight);
  TPDFMatrix device = FGDIPRendering->GetTransformationMatrix();
  device.e -= float(Area.X);
  device.f -= float(Area.Y);
  be->SetTransformationMatrix(device);
  if (Clipped) be->SetClippingRegion(*FGDIPRendering->GetCurrentClipRegion(), gdip::CombineModeReplace);
  if (WithPath) be->SetCurrentPath(FGDIPRendering->CopyCurrentPath());
  {
    TGroupSurfaceScope scope(*this, be, surface.get(), bytes);
    Paint();
  }
  be.reset();  // the graphics writes the surface back
  return surface;
}

std::unique_ptr<gdip::Bitmap> TPostScriptRasterizer::RenderGroupToBitmap(TContentWalk& Walk, TPDFObject* Content,
                                                                         const TPDFMatrix& FormCTM,
                                                                         const gdip::Rect& Area) {
  return RenderLayer(Area, true, false, [&] {
    // A clip or state the content leaves behind ends with it.
    PushGraphicsConfiguration(Walk);
    ProcessPDFObject(Content, FormCTM, false, Walk.Type3CharProcsStream);
    PopGraphicsConfiguration(Walk);
  });
}

void TPostScriptRasterizer::CompositeLayer(gdip::Bitmap& Layer, const gdip::Rect& Area, TBlendMode Mode,
                                           uint8_t Alpha, bool Isolated, const TSoftMaskImage* Mask) {
  const TPixelPlane layer = PlaneOf(Layer);
  std::unique_ptr<gdip::Bitmap> backdrop;
  TPixelPlane backdropPlane;
  // In a knockout group the backdrop is the group's initial one: what lay below a non-isolated
  // group, nothing for an isolated one.
  const TPixelPlane* b = nullptr;
  if (Mode != 0 && FKnockout && FKnockoutBackdrop) {
    const TPixelPlane& k = *FKnockoutBackdrop;
    backdropPlane = TPixelPlane{k.Row(Area.Y) + 4 * int64_t(Area.X), k.Stride, Area.Width, Area.Height};
    b = &backdropPlane;
  } else if (Mode != 0 && !FKnockout && (backdrop = ReadBackdrop(Area))) {
    backdropPlane = PlaneOf(*backdrop);
    b = &backdropPlane;
  }
  if (Mask) {
    BlendBitmapsMasked(Mode, b, layer, Mask->View(Area.X, Area.Y, Area.Width, Area.Height), layer);
    // The fill alpha weighs the masked layer as well.
    if (Alpha < 255) BlendBitmaps(0, Alpha, nullptr, layer, layer);
  } else if (Mode != 0 || Isolated) {
    BlendBitmaps(Mode, Isolated ? Alpha : 255, b, layer, layer);
  }  // else the layer as drawn
  const float l = float(Area.X), t = float(Area.Y), r = float(Area.GetRight()), bt = float(Area.GetBottom());
  FGDIPRendering->DrawGPBitmapNoScale(&Layer, TRectF{l, t, r, bt}, TRectF{0, 0, r - l, bt - t},
                                      kInterpolationNearestNeighbor);
}

std::unique_ptr<gdip::Bitmap> TPostScriptRasterizer::ReadBackdrop(const gdip::Rect& Area) {
  // A tiling cell draws on a bitmap of its own, which is not read back.
  if (FGroupSurface ? FGDIPRendering.get() != FGroupBackEnd : FTilingDepth > 0) return nullptr;
  gdip::Bitmap* source = FGroupSurface;
  if (!source && FDestination == TRasterizerDestLog::rdlGPBitmap) source = FGPBitmap;
  if (!source && FDestination == TRasterizerDestLog::rdlGpFlateImage) source = dynamic_cast<gdip::Bitmap*>(FGPFlateImage);
  if (!source && FDestination != TRasterizerDestLog::rdlDC) return nullptr;  // a metafile: nothing to read
  if (TGPGraphics* g = FGDIPRendering->Graphics()) g->Flush();
  auto backdrop = std::make_unique<gdip::Bitmap>(Area.Width, Area.Height, gdip::PixelFormat32bppPARGB);
  if (!backdrop->IsValid()) return nullptr;
  if (!source) {
    // A device context: opaque pixels.
    CopyDCToDC(FDC, backdrop.get(), TRect{0, 0, Area.Width, Area.Height},
               TRect{Area.X, Area.Y, Area.GetRight(), Area.GetBottom()});
    const TPixelPlane p = PlaneOf(*backdrop);
    for (int32_t y = 0; y < p.Height; ++y)
      for (int32_t x = 0; x < p.Width; ++x) p.Row(y)[4 * x + 3] = 255;
    return backdrop;
  }
  gdip::BitmapData data;
  if (source->LockBits(&Area, gdip::ImageLockModeRead, gdip::PixelFormat32bppPARGB, &data) != gdip::Ok)
    return nullptr;
  const TPixelPlane p = PlaneOf(*backdrop);
  for (int32_t y = 0; y < p.Height; ++y)
    std::copy_n(static_cast<const uint8_t*>(data.Scan0) + int64_t(data.Stride) * y, 4 * size_t(p.Width), p.Row(y));
  source->UnlockBits(&data);
  return backdrop;
}

void TPostScriptRasterizer::DoTransparencyGroup(TContentWalk& Walk, TPDFStream* Form, const TPDFMatrix& FormCTM,
                                                bool Isolated) {
  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  TPDFDictionary* savedMask = gc.SMask;
  const TPDFMatrix maskCTM = gc.SMaskCTM;
  const uint8_t alpha = gc.FillColor.Alpha;
  const TBlendMode mode = BlendModeFromName(gc.BlendMode.str());
  gdip::Rect area;
  if (!GroupArea(FormCTM, Form->Dictionary(), area)) return;
  // The content starts without the group's own soft mask, blend mode and alphas.
  gc.SMask = nullptr;
  gc.BlendMode = "Normal";
  gc.FillColor.Alpha = 255;
  gc.StrokeColor.Alpha = 255;
  TPDFDictionary* entries = AsDictionary(Form->Dictionary()->FindValueByKeyName("Group", true));
  TPDFObject* k = entries ? entries->FindValueByKeyName("K", true) : nullptr;
  const bool knockout = IsBoolean(k) && k->BoolValue();
  if (mode == 0 && alpha == 255 && !savedMask && !knockout && !FKnockout) {
    // Composited as it is: the same as drawing it directly, without a bitmap.
    ProcessPDFObject(Form, FormCTM, false, Walk.Type3CharProcsStream);
    return;
  }
  std::unique_ptr<gdip::Bitmap> initial = knockout && !Isolated ? ReadBackdrop(area) : nullptr;
  TPixelPlane initialPlane;
  if (initial) initialPlane = PlaneOf(*initial);
  std::unique_ptr<gdip::Bitmap> group;
  {
    TFlagScope content(FKnockout, knockout);
    const TPixelPlane* outer = FKnockoutBackdrop;
    FKnockoutBackdrop = initial ? &initialPlane : nullptr;
    struct TRestore {
      const TPixelPlane*& Field;
      const TPixelPlane* Value;
      ~TRestore() { Field = Value; }
    } restore{FKnockoutBackdrop, outer};
    group = RenderGroupToBitmap(Walk, Form, FormCTM, area);
  }
  if (!group) return;
  const std::shared_ptr<const TSoftMaskImage> mask = SoftMaskImage(Walk, savedMask, maskCTM);
  CompositeLayer(*group, area, mode, alpha, Isolated, mask.get());
}

}  // namespace vx
