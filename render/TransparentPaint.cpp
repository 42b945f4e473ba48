// Paths, text, images and shadings painted directly under a blend mode other than Normal or a
// soft mask: the object is drawn alone on a transparent layer of the area it can reach, then
// blended over its backdrop and weighed by the mask. Without either it is drawn as it is.
#include <algorithm>
#include <cmath>

#include "platform/gdiplus/GdiPlus.h"
#include "render/SoftMask.h"
#include "render/uGDIPDrawing.h"
#include "render/uRasterizer.h"

namespace vx {

bool TPostScriptRasterizer::TransparencyInForce(const TContentWalk& /*Walk*/) const {
  if (FRasterizerMode != TRasterizerMode::rmRendering || !FGDIPRendering) return false;
  const TGraphicsConfiguration& gc = FGraphicsConfiguration;
  if (gc.SMask || FKnockout) return true;
  const AnsiString& mode = gc.BlendMode;
  return !(mode.empty() || mode == "Normal" || mode == "Compatible");
}

gdip::Rect TPostScriptRasterizer::ClipArea() {
  TGDIPRendering& be = *FGDIPRendering;
  double l = 0, t = 0, r = std::max(FCanvasWidth, 0), b = std::max(FCanvasHeight, 0);
  TRectF clip;
  if (be.GetCurrentClipRect(clip)) {
    double cl = 1e300, ct = 1e300, cr = -1e300, cb = -1e300;
    for (const TPointF& corner : {TPointF{clip.Left, clip.Top}, TPointF{clip.Right, clip.Top},
                                  TPointF{clip.Left, clip.Bottom}, TPointF{clip.Right, clip.Bottom}}) {
      TGPPointF d(corner.X, corner.Y);
      be.TranslatePoint(d, true);
      cl = std::min(cl, double(d.X)), cr = std::max(cr, double(d.X));
      ct = std::min(ct, double(d.Y)), cb = std::max(cb, double(d.Y));
    }
    l = std::max(l, std::floor(cl)), t = std::max(t, std::floor(ct));
    r = std::min(r, std::ceil(cr)), b = std::min(b, std::ceil(cb));
  }
  if (!(r > l) || !(b > t)) return {};
  return gdip::Rect(int32_t(l), int32_t(t), int32_t(r - l), int32_t(b - t));
}

void TPostScriptRasterizer::PaintTransparent(TContentWalk& Walk, const gdip::Rect& Area,
                                             const std::function<void()>& Paint) {
  // Only the canvas can be composited.
  const int64_t l = std::max<int64_t>(Area.X, 0), t = std::max<int64_t>(Area.Y, 0);
  const int64_t r = std::min<int64_t>(int64_t(Area.X) + Area.Width, FCanvasWidth);
  const int64_t b = std::min<int64_t>(int64_t(Area.Y) + Area.Height, FCanvasHeight);
  if (r <= l || b <= t) return;
  const gdip::Rect area(int32_t(l), int32_t(t), int32_t(r - l), int32_t(b - t));
  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  TPDFDictionary* mask = gc.SMask;
  const TPDFMatrix maskCTM = gc.SMaskCTM;
  const TSharedAnsiString modeName = gc.BlendMode;
  const TBlendMode mode = BlendModeFromName(modeName.str());
  // The object is drawn with its own alphas; the layer carries the blend and the mask.
  struct TRestore {
    TGraphicsConfiguration& State;
    TPDFDictionary* Mask;
    TSharedAnsiString Mode;
    ~TRestore() {
      State.SMask = Mask;
      State.BlendMode = Mode;
    }
  } restore{gc, mask, modeName};
  gc.SMask = nullptr;
  gc.BlendMode = "Normal";
  std::unique_ptr<gdip::Bitmap> layer;
  {
    TFlagScope alone(FKnockout, false);
    layer = RenderLayer(area, true, true, Paint);
  }
  if (!layer) return;
  const std::shared_ptr<const TSoftMaskImage> image = SoftMaskImage(Walk, mask, maskCTM);
  CompositeLayer(*layer, area, mode, 255, true, image.get());
}

}  // namespace vx
