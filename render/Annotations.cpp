// The page's annotations, drawn after its content: appearance streams fitted into their
// rectangles through the form path, or the field value of a widget without one.
#include "render/Annotations.h"

#include <algorithm>
#include <cmath>

#include "core/Numbers.h"
#include "render/uGDIPDrawing.h"
#include "render/uRasterizer.h"

namespace vx {
namespace {

// Any two opposite corners make a PDF rectangle: Left/Bottom become the minima.
TRectF Upright(TRectF R) {
  if (R.Right < R.Left) std::swap(R.Left, R.Right);
  if (R.Top < R.Bottom) std::swap(R.Top, R.Bottom);
  return R;
}

}  // namespace

bool AnnotationShown(int32_t Flags, TRasterizerDestDev Device) {
  switch (Device) {
    case TRasterizerDestDev::rddForScreen:
      return (Flags & (kAnnotHidden | kAnnotNoView)) == 0;
    case TRasterizerDestDev::rddForPrinter:
      return (Flags & kAnnotHidden) == 0 && (Flags & kAnnotPrint) != 0;
    case TRasterizerDestDev::rddDontCare:
      break;
  }
  return false;
}

TRectF TransformedBounds(const TPDFMatrix& M, const TRectF& Box) {
  const TPointF p[4] = {TransformPoint(M, TPointF{Box.Left, Box.Bottom}), TransformPoint(M, TPointF{Box.Right, Box.Bottom}),
                        TransformPoint(M, TPointF{Box.Right, Box.Top}), TransformPoint(M, TPointF{Box.Left, Box.Top})};
  TRectF r{p[0].X, p[0].Y, p[0].X, p[0].Y};
  for (const TPointF& q : p) {
    r.Left = std::min(r.Left, q.X);
    r.Right = std::max(r.Right, q.X);
    r.Bottom = std::min(r.Bottom, q.Y);
    r.Top = std::max(r.Top, q.Y);
  }
  return r;
}

bool AppearancePlacement(const TRectF& Rect, const TRectF& Box, TPDFMatrix& Place) {
  const double boxW = std::fabs(double(Box.Right) - Box.Left), boxH = std::fabs(double(Box.Top) - Box.Bottom);
  const double rectW = std::fabs(double(Rect.Right) - Rect.Left), rectH = std::fabs(double(Rect.Top) - Rect.Bottom);
  if (!(boxW > 0) || !(boxH > 0) || !(rectW > 0) || !(rectH > 0)) return false;
  const double sx = rectW / boxW, sy = rectH / boxH;
  const double tx = std::min(Rect.Left, Rect.Right) - sx * std::min(Box.Left, Box.Right);
  const double ty = std::min(Rect.Top, Rect.Bottom) - sy * std::min(Box.Top, Box.Bottom);
  for (double v : {sx, sy, tx, ty})
    if (!std::isfinite(v) || std::fabs(v) > 1e30) return false;
  Place = MakeMatrix(float(sx), 0, 0, float(sy), float(tx), float(ty));
  return true;
}

TPDFMatrix NoRotatePlacement(const TRectF& Rect, int32_t PageRotation) {
  const int32_t r = AddRotation(PageRotation, 0);
  if (r == 0) return IdentityMatrix;
  // Quarter turns counter-clockwise in user space undo the page's clockwise turn on screen.
  const float c = r == 180 ? -1.0f : 0.0f, s = r == 90 ? 1.0f : r == 270 ? -1.0f : 0.0f;
  const float x = Rect.Left, y = Rect.Top;
  return MultiplyMatrix(MultiplyMatrix(MakeMatrix(1, 0, 0, 1, -x, -y), MakeMatrix(c, s, -s, c, 0, 0)),
                        MakeMatrix(1, 0, 0, 1, x, y));
}

void TPostScriptRasterizer::RenderAnnotationList(TContentWalk& Walk, const TPDFMatrix& CanvasMat,
                                                 const std::shared_ptr<const TGPRegion>& PageClip) {
  TPDFArray* annots = Walk.Annots;
  if (!annots || FRasterizerMode != TRasterizerMode::rmRendering || !CanDraw(Walk)) return;
  ResetGraphicsConfiguration(FGraphicsConfiguration);
  TGDIPRendering* be = FGDIPRendering.get();
  // A path or clip the content left open does not reach the annotations.
  be->CancelPendingClip();
  be->SetCurrentPath(TGPGraphicsPath());
  for (int32_t i = 0; i < annots->ItemCount(); ++i) {
    TPDFObject* entry = annots->GetArrayItem(i);
    TPDFDictionary* annot = IsReference(entry) ? AsDictionary(Dereference(entry)) : nullptr;
    if (!annot) continue;
    TPDFObject* flags = annot->FindValueByKeyName("F", true);
    const int32_t f = IsNumeric(flags) ? RoundToInt(flags->NumValue()) : 0;
    if (!AnnotationShown(f, FDestinationDevice)) continue;
    TRectF rect;
    if (!ArrayToRect(annot->FindValueByKeyName("Rect", true), rect)) {
      ShowError("Invalid Rect entry for Annotation rendering: " + annot->AsAnsiString());
      continue;
    }
    rect = Upright(rect);
    // Each annotation starts from the page's matrix and clip, whatever the content left in force.
    Walk.CTM = (f & kAnnotNoRotate) ? MultiplyMatrix(NoRotatePlacement(rect, FPageRotation), CanvasMat) : CanvasMat;
    if (PageClip) be->SetClippingRegion(*PageClip, gdip::CombineModeReplace);
    if (TPDFDictionary* ap = AsDictionary(annot->FindValueByKeyName("AP", true)))
      DrawAppearance(Walk, annot, ap, rect);
    else
      DrawWithoutAppearance(Walk, annot, rect);
  }
  Walk.CTM = CanvasMat;
}

void TPostScriptRasterizer::DrawWithoutAppearance(TContentWalk& Walk, TPDFDictionary* Annot, const TRectF& Rect) {
  TPDFObject* subtype = Annot->FindValueByKeyName("Subtype", true);
  const bool widget = IsName(subtype) && subtype->StrValue() == "Widget";
  // The shape or frame starts from the initial state and leaves it as it was.
  const AnsiString shape = widget ? WidgetFrameContent(Annot, Rect) : MarkupContent(Annot, Rect);
  if (!shape.empty()) {
    // A highlight multiplies its colour into the page, so the text under it stays visible.
    struct TModeScope {
      TGraphicsConfiguration& State;
      TSharedAnsiString Mode;
      ~TModeScope() { State.BlendMode = Mode; }
    } scope{FGraphicsConfiguration, FGraphicsConfiguration.BlendMode};
    if (IsName(subtype) && subtype->StrValue() == "Highlight") FGraphicsConfiguration.BlendMode = "Multiply";
    ProcessData(shape, false, nullptr, Walk.CTM, nullptr, Walk.Type3CharProcsStream);
  }
  DrawFieldValue(Walk, Annot, Rect);
}

void TPostScriptRasterizer::DrawAppearance(TContentWalk& Walk, TPDFDictionary* Annot, TPDFDictionary* AP,
                                           const TRectF& Rect) {
  TPDFObject* normal = AP->FindValueByKeyName("N", true);
  if (TPDFDictionary* states = AsDictionary(normal)) {
    TPDFObject* state = Annot->FindValueByKeyName("AS", true);
    if (IsName(state)) normal = states->FindValueByKeyName(state->StrValue(), true);
  }
  TPDFStream* stream = AsStream(normal);
  TPDFDictionary* dict = stream ? stream->Dictionary() : nullptr;
  if (!dict) {
    ShowError("No stream object found for Annotation rendering: " + Annot->AsAnsiString());
    return;
  }
  TRectF box;
  if (!ArrayToRect(dict->FindValueByKeyName("BBox", true), box)) return;
  // A box without width or height is refused.
  box = Upright(box);
  if (box.Right <= box.Left || box.Top <= box.Bottom) {
    ShowError("Invalid BBox for Annotation rendering: " + Annot->AsAnsiString());
    return;
  }
  TPDFMatrix m = IdentityMatrix;
  ArrayToMatrix(dict->FindValueByKeyName("Matrix", true), m);
  TPDFMatrix place;
  if (!AppearancePlacement(Rect, TransformedBounds(m, box), place)) return;
  // The form path applies the appearance's own matrix and clips to its box.
  const TPDFMatrix saved = Walk.CTM;
  Walk.CTM = MultiplyMatrix(place, Walk.CTM);
  DrawForm(Walk, stream);
  Walk.CTM = saved;
}

}  // namespace vx
