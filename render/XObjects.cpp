// The Do operator: forms drawn through their own content under their matrix and bounding box,
// image XObjects decoded once per page and drawn or listed; and inline images.
#include <cmath>
#include <cstdio>
#include <mutex>

#include "core/PDFDocument.h"
#include "render/InlineImageSkip.h"
#include "render/TilePainting.h"
#include "render/XObjectImages.h"
#include "render/uGDIPDrawing.h"
#include "render/uRasterizer.h"

namespace vx {
namespace {

std::mutex& LoadersLock() {
  static std::mutex m;
  return m;
}

TImageLoaders& Loaders() {
  static TImageLoaders loaders;
  return loaders;
}

// The state of one optional-content group for the device; groups the document does not list
// are on.
bool GroupOn(const TPDFDocument& Document, TPDFObject* Ref, TRasterizerDestDev Device) {
  if (!IsReference(Ref)) return true;
  const AnsiString& text = Ref->AsAnsiString();
  for (const TOCG& group : Document.FOCGs) {
    if (group.UniqueRef != text) continue;
    return Device == TRasterizerDestDev::rddForPrinter ? group.PrinterStateON : group.ViewStateON;
  }
  return true;
}

// A group's /Usage state for the device, when it gives one.
bool UsageOn(TPDFDictionary* Group, TRasterizerDestDev Device) {
  TPDFDictionary* usage = Group ? AsDictionary(Group->FindValueByKeyName("Usage", false)) : nullptr;
  if (!usage) return true;
  const bool printer = Device == TRasterizerDestDev::rddForPrinter;
  TPDFDictionary* use = AsDictionary(usage->FindValueByKeyName(printer ? "Print" : "View", false));
  TPDFObject* state = use ? use->FindValueByKeyName(printer ? "PrintState" : "ViewState", false) : nullptr;
  return !state || (IsName(state) && state->StrValue() == "ON");
}

}  // namespace

void SetImageLoaders(const TImageLoaders& NewLoaders) {
  std::lock_guard<std::mutex> lock(LoadersLock());
  Loaders() = NewLoaders;
}

TImageLoaders GetImageLoaders() {
  std::lock_guard<std::mutex> lock(LoadersLock());
  return Loaders();
}

bool TPostScriptRasterizer::XObjectHidden(TPDFDictionary* Dict) {
  if (!Dict || !FPDFDocument || FDestinationDevice == TRasterizerDestDev::rddDontCare) return false;
  TPDFObject* oc = Dict->FindValueByKeyName("OC", false);
  TPDFDictionary* membership = AsDictionary(Dereference(oc));
  if (!membership) return false;
  TPDFObject* type = membership->FindValueByKeyName("Type", true);
  const TRasterizerDestDev device = FDestinationDevice;
  if (IsName(type) && type->StrValue() == "OCG")
    return !GroupOn(*FPDFDocument, oc, device) || !UsageOn(membership, device);
  // A membership dictionary: its groups under its policy (AnyOn unless said).
  TPDFObject* groups = membership->FindValueByKeyName("OCGs", false);
  std::vector<TPDFObject*> refs;
  if (TPDFArray* list = AsArray(Dereference(groups))) {
    for (int32_t i = 0; i < list->ItemCount(); ++i) refs.push_back(list->GetArrayItem(i));
  } else if (groups) {
    refs.push_back(groups);
  }
  if (refs.empty()) return false;
  TPDFObject* policy = membership->FindValueByKeyName("P", true);
  const AnsiString p = IsName(policy) ? policy->StrValue() : AnsiString("AnyOn");
  int32_t on = 0;
  for (TPDFObject* ref : refs) {
    if (GroupOn(*FPDFDocument, ref, device) && UsageOn(AsDictionary(Dereference(ref)), device)) ++on;
  }
  const int32_t n = static_cast<int32_t>(refs.size());
  if (p == "AllOn") return on != n;
  if (p == "AnyOff") return on == n;
  if (p == "AllOff") return on != 0;
  return on == 0;
}

void TPostScriptRasterizer::InvokeXObject(TContentWalk& Walk, const AnsiString& Operand) {
  TPDFDictionary* resources = Walk.ResourcesDict;
  TPDFDictionary* xobjects = resources ? AsDictionary(resources->FindValueByKeyName("XObject", true)) : nullptr;
  if (!xobjects || Operand.empty() || Operand[0] != '/') return;
  const AnsiString name = DecodePDFName(std::string_view(Operand).substr(1));
  TPDFObject* entry = xobjects->FindValueByKeyName(name, false);
  if (!entry) {
    ShowError("XObject not found: " + name);
    return;
  }
  DrawXObject(Walk, entry);
}

void TPostScriptRasterizer::DrawXObject(TContentWalk& Walk, TPDFObject* XObject) {
  AnsiString key;
  if (IsReference(XObject)) key = XObject->AsAnsiString();
  TPDFStream* stream = AsStream(Dereference(XObject));
  TPDFDictionary* dict = stream ? stream->Dictionary() : nullptr;
  if (!dict) return;
  TPDFObject* subtype = dict->FindValueByKeyName("Subtype", true);
  if (!IsName(subtype)) return;
  if (XObjectHidden(dict)) return;
  if (subtype->StrValue() == "Form") {
    DrawForm(Walk, stream);
  } else if (subtype->StrValue() == "Image") {
    if (key.empty()) {
      // A direct stream: its address tells it apart on the page.
      char text[32];
      std::snprintf(text, sizeof text, "#%p", static_cast<void*>(stream));
      key = text;
    }
    DrawImageXObject(Walk, stream, key);
  }
}

void TPostScriptRasterizer::ClipToBBox(TPDFDictionary* Dict, const TPDFMatrix& FormCTM) {
  TRectF box;
  if (!ArrayToRect(Dict->FindValueByKeyName("BBox", true), box)) return;
  // The content is clipped to the bounding box, whatever the matrix makes of it.
  TGDIPRendering* be = FGDIPRendering.get();
  be->SetCurrentPath(TGPGraphicsPath());
  const TPointF p[4] = {TransformPoint(FormCTM, TPointF{box.Left, box.Bottom}),
                        TransformPoint(FormCTM, TPointF{box.Right, box.Bottom}),
                        TransformPoint(FormCTM, TPointF{box.Right, box.Top}),
                        TransformPoint(FormCTM, TPointF{box.Left, box.Top})};
  be->BeginSubPath(p[0].X, p[0].Y);
  for (int i = 1; i < 4; ++i) be->AddLineToPath(p[i].X, p[i].Y);
  be->ClosePath();
  be->SetClippingPath(gdip::FillModeWinding);
  be->ResetPath();
}

void TPostScriptRasterizer::DrawForm(TContentWalk& Walk, TPDFStream* Form) {
  TPDFDictionary* dict = Form->Dictionary();
  PushGraphicsConfiguration(Walk);
  TPDFMatrix formCTM = Walk.CTM;
  TPDFMatrix m;
  if (ArrayToMatrix(dict->FindValueByKeyName("Matrix", true), m)) formCTM = MultiplyMatrix(m, Walk.CTM);
  if (CanDraw(Walk)) ClipToBBox(dict, formCTM);
  bool isolated = true;
  if (FormIsComposited(Walk, dict, isolated))
    DoTransparencyGroup(Walk, Form, formCTM, isolated);
  else
    ProcessPDFObject(Form, formCTM, false, Walk.Type3CharProcsStream);
  PopGraphicsConfiguration(Walk);
}

gdip::Rect TPostScriptRasterizer::ImageArea(const TContentWalk& Walk) {
  // The unit square under the CTM, within the clip.
  TGPGraphicsPath square;
  const TPointF p[4] = {TransformByCTM(Walk, 0, 0), TransformByCTM(Walk, 1, 0), TransformByCTM(Walk, 1, 1),
                        TransformByCTM(Walk, 0, 1)};
  square.AddLine(p[0].X, p[0].Y, p[1].X, p[1].Y);
  square.AddLine(p[2].X, p[2].Y, p[3].X, p[3].Y);
  return PaintedArea(*FGDIPRendering, square, 1);
}

void TPostScriptRasterizer::DrawImageXObject(TContentWalk& Walk, TPDFStream* Image, const AnsiString& Key) {
  if (FRasterizerMode == TRasterizerMode::rmTextExtraction) return;
  const TImageLoaders loaders = GetImageLoaders();
  if (!loaders.FromStream) return;
  const TGraphicsConfiguration& gc = FGraphicsConfiguration;
  TPages* pages = FPDFDocument ? FPDFDocument->Pages() : nullptr;
  std::unique_ptr<TRenderImage> local;
  TRenderImage* parser = pages ? dynamic_cast<TRenderImage*>(pages->GetImage(Key)) : nullptr;
  if (!parser) {
    // Drawing before the page's image list is made, an image may be decoded at the size drawn.
    TImageDrawSize drawn;
    if (FRasterizerMode == TRasterizerMode::rmRendering && pages && !pages->ImageExtracted()) {
      const double scale = double(FDPI) / 72.0;
      drawn.Width = float(std::hypot(double(Walk.CTM.a), double(Walk.CTM.b)) * scale);
      drawn.Height = float(std::hypot(double(Walk.CTM.c), double(Walk.CTM.d)) * scale);
    }
    local = loaders.FromStream(FPDFDocument, Image, gc.FillColor, drawn);
    if (!local) return;
    parser = local.get();
    if (parser->Reduced()) {
      FImagesReduced = true;
    } else if (pages) {
      const bool listed = parser->Loaded();
      pages->AddImage(std::move(local), Key, listed);
    }
  }
  if (FRasterizerMode == TRasterizerMode::rmRendering) {
    if (!CanDraw(Walk)) return;
    auto draw = [&] {
      if (PatternedStencil(*parser) && PaintStencilWithPattern(Walk, *parser)) return;
      if (parser->DrawImage(FGDIPRendering.get(), Walk.CTM, false, FDPI, GetImageAlpha(), gc.FillColor) !=
          TLumarexStatus::lxOK)
        ShowError("Error drawing bitmap: " + Key);
    };
    if (TransparencyInForce(Walk))
      PaintTransparent(Walk, ImageArea(Walk), draw);
    else
      draw();
  } else if (parser->ComposeBitmap() != TLumarexStatus::lxOK) {
    ShowError("Error composing bitmap: " + Key);
  } else {
    parser->CalcRes(Walk.CTM);
  }
}

void TPostScriptRasterizer::InlineImage(TContentWalk& Walk) {
  const TImageLoaders loaders = GetImageLoaders();
  // Inline images are drawn, never listed.
  if (FRasterizerMode != TRasterizerMode::rmRendering || !CanDraw(Walk) || !loaders.FromInline) {
    SkipInlineImage(Walk.Tokenizer);
    return;
  }
  const TGraphicsConfiguration& gc = FGraphicsConfiguration;
  std::unique_ptr<TRenderImage> image =
      loaders.FromInline(FPDFDocument, Walk.Tokenizer, Walk.ResourcesDict, gc.FillColor);
  if (!image || !image->Loaded()) return;
  auto draw = [&] {
    if (PatternedStencil(*image) && PaintStencilWithPattern(Walk, *image)) return;
    image->DrawImage(FGDIPRendering.get(), Walk.CTM, false, FDPI, GetImageAlpha(), gc.FillColor);
  };
  if (TransparencyInForce(Walk))
    PaintTransparent(Walk, ImageArea(Walk), draw);
  else
    draw();
}

}  // namespace vx
