// The text operators: text state, text matrices, font selection and showing text.
#include "core/PDFDocument.h"
#include "core/PDFObjects.h"
#include "core/Numbers.h"
#include "fonts/uFont.h"
#include "fonts/uFontType3.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "render/uGDIPDrawing.h"
#include "render/uRasterizer.h"

namespace vx {

namespace {

void MoveToNextLine(TGraphicsConfiguration& gc, float Tx, float Ty) {
  gc.TLM = MultiplyMatrix(MakeMatrix(1, 0, 0, 1, Tx, Ty), gc.TLM);
  gc.TM = gc.TLM;
}

}  // namespace

void TPostScriptRasterizer::TextOperator(TContentOperator Op, TContentWalk& Walk) {
  using enum TContentOperator;
  TTokenizer& tokenizer = Walk.Tokenizer;
  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  switch (Op) {
    case opTf:
      gc.TextSize = tokenizer.PopSingle();
      gc.TextFont = tokenizer.PopAnsiString();
      break;
    case opBT:
      gc.TM = IdentityMatrix;
      gc.TLM = IdentityMatrix;
      break;
    case opET:
      // The clipping modes clip once, by every glyph of the text object.
      if (FTextClipPath) {
        std::unique_ptr<gdip::GraphicsPath> clip = std::move(FTextClipPath);
        if (CanDraw(Walk)) {
          FGDIPRendering->SetCurrentPath(*clip);
          FGDIPRendering->SetClippingPath(gdip::FillModeWinding);
          FGDIPRendering->ResetPath();
        }
      }
      break;
    case opTm:
      gc.TM = tokenizer.PopMatrix();
      gc.TLM = gc.TM;
      break;
    case opTd: {
      const float ty = tokenizer.PopSingle(), tx = tokenizer.PopSingle();
      MoveToNextLine(gc, tx, ty);
      break;
    }
    case opTD: {
      const float ty = tokenizer.PopSingle(), tx = tokenizer.PopSingle();
      gc.TextLeading = -ty;
      MoveToNextLine(gc, tx, ty);
      break;
    }
    case opTStar:
      MoveToNextLine(gc, 0, -gc.TextLeading);
      break;
    case opTz: gc.TextScaling = tokenizer.PopSingle(); break;
    case opTs: gc.TextRise = tokenizer.PopSingle(); break;
    case opTr: gc.TextRenderingMode = RoundToInt(tokenizer.PopSingle()); break;
    case opTc: gc.CharSpacing = tokenizer.PopSingle(); break;
    case opTw: gc.WordSpacing = tokenizer.PopSingle(); break;
    case opTL: gc.TextLeading = tokenizer.PopSingle(); break;
    case opTj:
    case opQuote:
    case opDoubleQuote: {
      TAnsiStringStack items;
      AnsiStringStackInit(items, 1);
      AnsiStringStackPush(items, tokenizer.PopAnsiString());
      if (Op == opDoubleQuote) {
        gc.CharSpacing = tokenizer.PopSingle();
        gc.WordSpacing = tokenizer.PopSingle();
      }
      if (Op != opTj) MoveToNextLine(gc, 0, -gc.TextLeading);
      ShowText(Walk, items);
      break;
    }
    case opTJ:
      ShowText(Walk, Walk.PendingArray);
      for (int32_t i = 0; i < Walk.PendingArray.Count; ++i) Walk.PendingArray.Entries[size_t(i)].clear();
      Walk.PendingArray.Count = 0;
      break;
    default:
      break;
  }
}

void TPostScriptRasterizer::SelectCurrentFont(TContentWalk& Walk) {
  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  const AnsiString& name = gc.TextFont;
  if (!name.empty() && name == FCurrentFontRef && FCurrentFontResources == Walk.ResourcesDict && FCurrentFont) return;
  if (!FFonts) {
    FOwnFonts = std::make_unique<TFonts>(FPDFDocument);
    FFonts = FOwnFonts.get();
  }
  if (name.empty()) {
    if (!FCurrentFont) FCurrentFont = FFonts->GetGenericFont();
    return;
  }
  int32_t index = -1;
  if (name.size() > 2 && name.ends_with(" R") && FPDFDocument) {
    TPDFObject* ref = FPDFDocument->ParseObject(name);
    if (IsReference(ref)) index = FFonts->SelectFontByPDFObject(ref);
  } else if (Walk.ResourcesDict && name[0] == '/') {
    if (TPDFDictionary* fonts = AsDictionary(Walk.ResourcesDict->FindValueByKeyName("Font", true)))
      if (TPDFObject* entry = fonts->FindValueByKeyName(std::string_view(name).substr(1), false))
        index = FFonts->SelectFontByPDFObject(entry);
  }
  if (index >= 0) {
    FCurrentFont = FFonts->GetFont(index);
    FCurrentFontRef = name;
    FCurrentFontResources = Walk.ResourcesDict;
  } else {
    FCurrentFont = FFonts->GetGenericFont();
    FCurrentFontRef.clear();
    FCurrentFontResources = nullptr;
  }
}

void TPostScriptRasterizer::ShowText(TContentWalk& Walk, const TAnsiStringStack& Items) {
  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  if (Items.Count == 0 || gc.TextSize == 0) return;
  if (FRasterizerMode == TRasterizerMode::rmImageExtraction) return;
  if (FRasterizerMode == TRasterizerMode::rmTextExtraction) {
    SelectCurrentFont(Walk);
    if (!FCurrentFont) return;
    FCurrentFont->CaptureText(gc, Walk.CTM, Items, [this](const TCaptureRun& r) {
      FNativeTextRecord.Add(r.Mat, r.Text, r.Color, r.Font, r.TextSize, r.X, r.Y, r.Width, r.Height, r.EndsWord);
    });
    return;
  }
  const bool draw = CanDraw(Walk);
  // A path begun before the text is not part of it: it is set aside and painted by the
  // operator that ends it after the text.
  struct KeptPath {
    TGDIPRendering* Be = nullptr;
    std::shared_ptr<const TGPGraphicsPath> Path;  // shared with the back end, not copied
    ~KeptPath() {
      if (Path) Be->SetCurrentPath(std::move(Path));
    }
  } kept;
  if (draw && FGDIPRendering->CurrentPath().GetPointCount() > 0) {
    kept.Be = FGDIPRendering.get();
    kept.Path = FGDIPRendering->CopyCurrentPath();
  }
  if (draw && TransparencyInForce(Walk)) {
    PaintTransparent(Walk, ClipArea(), [&] { ShowText(Walk, Items); });
    FGDIPRendering->ResetPath();
    return;
  }
  TGDIPRendering* be = FGDIPRendering.get();
  if (draw) be->ResetPath();
  SelectCurrentFont(Walk);
  if (!FCurrentFont) return;
  const int32_t mode = gc.TextRenderingMode;
  auto* type3 = draw ? dynamic_cast<TFontType3Rasterizer*>(FCurrentFont->FRasterizer.get()) : nullptr;
  // Plain filled text paints its small glyphs from cached masks; the others join the path.
  // Type 3 glyphs paint through their own rasters.
  const bool glyphMasks = draw && !type3 && mode == 0 &&
                          gc.FillColorSpace.ColorSpace != TPdfColorSpace::csPattern && be->CanPaintGlyphMasks();
  if (glyphMasks) be->BeginGlyphRun(FFonts->GlyphMasks());
  try {
    TType3PainterScope painter(type3, [this, &Walk](TFontType3Rasterizer& F, const TFontCharInfo& C,
                                                    const TPDFMatrix& M) { DrawType3Glyph(Walk, F, C, M); });
    FCurrentFont->DrawText(gc, draw ? be : nullptr, Walk.CTM, Items);
  } catch (...) {
    if (glyphMasks) {
      be->SetFillColor(gc.FillColor);
      be->FillGlyphRun();
    }
    throw;
  }
  if (!draw) return;
  if (glyphMasks) {
    be->SetFillColor(gc.FillColor);
    be->FillGlyphRun();
    if (be->CurrentPath().GetPointCount() == 0) return;
  }
  if (mode < 0 || mode > 7) {
    ShowError("Unknown text rendering mode: " + std::to_string(mode));
    be->ResetPath();
    return;
  }
  if (mode >= 4) {
    if (!FTextClipPath) FTextClipPath = std::make_unique<gdip::GraphicsPath>(gdip::FillModeWinding);
    FTextClipPath->AddPath(&be->CurrentPath(), false);
  }
  const int32_t paint = mode & 3;
  if (paint == 0 || paint == 2) FillCurrentPath(Walk, gdip::FillModeWinding);
  if (paint == 1 || paint == 2) StrokeCurrentPath(Walk);
  be->ResetPath();
}

}  // namespace vx
