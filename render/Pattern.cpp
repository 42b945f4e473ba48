// Painting with a pattern: a tiling pattern's cell rendered once into a tile that repeats over
// the path under the pattern's full matrix, or a shading pattern's shading clipped to the path.
#include <algorithm>
#include <cmath>

#include "core/PDFObjects.h"
#include "render/BackEndSwap.h"
#include "render/ShadingEntries.h"
#include "render/TileLayout.h"
#include "render/TilePainting.h"
#include "render/TileSampling.h"
#include "render/uGDIPDrawing.h"
#include "render/uRasterizer.h"

namespace vx {

TPDFMatrix TPostScriptRasterizer::TransformPatternPoint(const TPattern& Pattern) const {
  return MultiplyMatrix(MultiplyMatrix(Pattern.FXForm, FGraphicsConfiguration.PTM),
                        FGDIPRendering->GetTransformationMatrix());
}

bool TPostScriptRasterizer::ApplyPattern(TContentWalk& Walk, const AnsiString& Name, bool Stroke) {
  if (!FGDIPRendering || !Walk.ResourcesDict) return false;
  TPDFDictionary* patterns = AsDictionary(Walk.ResourcesDict->FindValueByKeyName("Pattern", true));
  if (!patterns || Name.size() < 2 || Name[0] != '/') return false;
  TPDFObject* pattern = Dereference(patterns->FindValueByKeyName(std::string_view(Name).substr(1), true));
  if (!pattern) return false;
  // A pattern painted from within its own cell paints nothing more.
  if (FWalkGuard->InProgress(pattern)) return true;
  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  TPattern& record = gc.FillPattern;
  TGDIPRendering& be = *FGDIPRendering;

  if (TPDFStream* cell = AsStream(pattern)) {
    TPDFDictionary* dict = cell->Dictionary();
    if (!dict) return false;
    record.FPatternType = dict->FindValueByKeyNameDbl("PatternType", false, 1);
    record.FPaintType = dict->FindValueByKeyNameDbl("PaintType", false, 1);
    record.FTilingType = dict->FindValueByKeyNameDbl("TilingType", false, 1);
    record.FXStep = dict->FindValueByKeyNameDbl("XStep", false, 0);
    record.FYStep = dict->FindValueByKeyNameDbl("YStep", false, 0);
    record.FLength = dict->FindValueByKeyNameInt("Length", false, 0);
    record.FFilter = dict->FindValueByKeyNameStr("Filter", false, "");
    record.FXForm = ReadMatrixEntry(dict);
    float box[4];
    if (ReadNumberArray(dict, "BBox", box, 4)) record.FBBox = TRectF{box[0], box[1], box[2], box[3]};
    if (record.FPatternType == 2) return true;
    if (record.FPatternType != 1) return false;
    // The base colour and the alpha of the paint: the stroke's for a stroke.
    const TARGBColorByte base = Stroke ? gc.StrokeColor : gc.FillColor;
    const TPDFMatrix penMatrix = Walk.CTM;
    const gdip::Rect area = PaintedArea(be, be.CurrentPath(), Stroke ? StrokeReach(penMatrix) : 0);
    std::unique_ptr<TTile> tile =
        RenderTilingCell(Walk, cell, record, base, int64_t(area.Width) * area.Height <= kMaxComposedPixels);
    const bool painted = tile && (Stroke ? StrokeWithTile(be, *tile, penMatrix, StrokeReach(penMatrix))
                                         : FillWithTile(be, *tile, be.CurrentPath()));
    if (!painted) ShowError("Pattern bitmap generation failure!");
    return true;
  }

  TPDFDictionary* dict = AsDictionary(pattern);
  if (!dict) return false;
  TPDFObject* entry = dict->FindValueByKeyName("Shading", true);
  TPDFStream* mesh = AsStream(entry);  // types 4 to 7
  TPDFDictionary* shading = mesh ? mesh->Dictionary() : AsDictionary(entry);
  if (!shading) return false;
  if (FRasterizerMode != TRasterizerMode::rmRendering) return true;
  record.FXForm = ReadMatrixEntry(dict);
  const TPDFMatrix penMatrix = Walk.CTM;
  // The pattern's space is that of the content it is painted in, as for tiling patterns.
  Walk.CTM = MultiplyMatrix(record.FXForm, gc.PTM);
  gc.CTM = Walk.CTM;
  if (Stroke) {
    gc.FillColor.Alpha = gc.StrokeColor.Alpha;  // the shading's colours take the paint's alpha
    StrokeWithShading(Walk, shading, penMatrix, mesh);
    return true;
  }
  const TGPRegion region(&be.CurrentPath());
  be.SetClippingRegion(region, gdip::CombineModeIntersect);
  // A clip the fill's path is to become (W f) waits for the painting operator, not the shading.
  gdip::FillMode rule;
  const bool clipPending = be.ClipPending(rule);
  be.CancelPendingClip();
  DrawShading(Walk, shading, mesh);
  if (clipPending) be.SetClippingPath(rule);
  return true;
}

double TPostScriptRasterizer::StrokeReach(const TPDFMatrix& PenMatrix) const {
  const TGraphicsConfiguration& gc = FGraphicsConfiguration;
  auto stretch = [](const TPDFMatrix& m) {
    return std::max(std::hypot(double(m.a), double(m.b)), std::hypot(double(m.c), double(m.d)));
  };
  const double half = std::abs(double(gc.LineWidth)) * stretch(PenMatrix) * stretch(FGDIPRendering->GetTransformationMatrix()) / 2;
  const double joins = gc.LineJoin == 0 ? std::max(1.0, double(gc.MiterLimit)) : 1.5;
  const double reach = half * joins + 2;
  return std::isfinite(reach) ? std::min(reach, 1e6) : 1e6;
}

void TPostScriptRasterizer::StrokeWithShading(TContentWalk& Walk, TPDFDictionary* Shading, const TPDFMatrix& PenMatrix,
                                              TPDFStream* Mesh) {
  // The shading is drawn into the device pixels the stroke can reach, which then paint the stroke.
  TGDIPRendering& be = *FGDIPRendering;
  const gdip::Rect area = PaintedArea(be, be.CurrentPath(), StrokeReach(PenMatrix));
  if (area.Width <= 0 || area.Height <= 0 || int64_t(area.Width) * area.Height > TTileLayoutMaker::PixelBudget * 2)
    return;
  gdip::Bitmap pixels(area.Width, area.Height, gdip::PixelFormat32bppPARGB);
  if (pixels.GetLastStatus() != gdip::Ok || pixels.GetWidth() != uint32_t(area.Width)) return;
  const TPDFMatrix device = be.GetTransformationMatrix();
  TPDFMatrix worldFromDevice;
  if (!InvertMatrix(device, worldFromDevice)) return;
  {
    auto areaBackEnd = std::make_unique<TGDIPRendering>();
    areaBackEnd->INITGdipGraphicWithGPImage(&pixels);
    areaBackEnd->SetTransformationMatrix(
        MultiplyMatrix(device, MakeMatrix(1, 0, 0, 1, -float(area.X), -float(area.Y))));
    // The area as the clip, in page space.
    AddDeviceArea(*areaBackEnd, area, worldFromDevice);
    const TGPRegion clip(&areaBackEnd->CurrentPath());
    areaBackEnd->SetClippingRegion(clip, gdip::CombineModeReplace);
    areaBackEnd->ResetPath();
    TBackEndSwap swap(FGDIPRendering, areaBackEnd);
    DrawShading(Walk, Shading, Mesh);
  }
  StrokeWithDeviceImage(be, pixels, area, PenMatrix);
}

std::unique_ptr<TTile> TPostScriptRasterizer::RenderTilingCell(TContentWalk& Walk, TPDFStream* Cell,
                                                              const TPattern& Pattern, TARGBColorByte BaseColor,
                                                              bool Copies) {
  // Cells inside cells: a few levels, each with a quarter of the pixels of the one around it, so
  // that the tiles alive at once stay within about 4/3 of one budget.
  constexpr int32_t kMaxTilingDepth = 8;
  if (FTilingDepth >= kMaxTilingDepth) return nullptr;
  TTileLayout layout;
  TTileCopies copies;
  TPDFMatrix toTile;
  const int64_t budget = std::max<int64_t>(TTileLayoutMaker::PixelBudget >> (2 * FTilingDepth), 1 << 12);
  const TPDFMatrix patternToDevice = TransformPatternPoint(Pattern);
  const bool copied =
      Copies && TTileLayoutMaker::MakeCopies(Pattern.FXStep, Pattern.FYStep, Pattern.FBBox, patternToDevice, layout, copies, budget);
  if ((!copied &&
       !TTileLayoutMaker::Make(Pattern.FXStep, Pattern.FYStep, Pattern.FBBox, patternToDevice, layout, budget)) ||
      !InvertMatrix(layout.TileToPattern, toTile))
    return nullptr;
  const int32_t f = layout.Oversample;
  auto tile = std::make_unique<gdip::Bitmap>(layout.Width * f, layout.Height * f, gdip::PixelFormat32bppPARGB);
  if (tile->GetLastStatus() != gdip::Ok || tile->GetWidth() != uint32_t(layout.Width * f)) return nullptr;
  toTile = MultiplyMatrix(toTile, MakeMatrix(float(f), 0, 0, float(f), 0, 0));

  PushGraphicsConfiguration(Walk);
  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  // The cell is content of its own: its text starts from the initial text state, not from the
  // rendering mode and spacing in force where the pattern paints (Tr 3 would hide its text).
  const TGraphicsConfiguration initial;
  gc.CharSpacing = initial.CharSpacing;
  gc.WordSpacing = initial.WordSpacing;
  gc.TextScaling = initial.TextScaling;
  gc.TextLeading = initial.TextLeading;
  gc.TextRise = initial.TextRise;
  gc.TextRenderingMode = initial.TextRenderingMode;
  // The cell's spaces are never patterns: an uncoloured cell paints in the base colour, a
  // coloured one starts in black like any content; both with the alpha of the paint. In a
  // coloured cell, a plain colour of the side not painted with the pattern stays as it stands.
  const TARGBColorByte start = Pattern.FPaintType == 2 ? BaseColor : TARGBColorByte{255, 0, 0, 0};
  const TGenericColorSpace cellSpace{
      Pattern.FPaintType == 2 ? TPdfColorSpace::csDeviceRGB : TPdfColorSpace::csDeviceGray, nullptr};
  const TARGBColorByte cellColor{BaseColor.Alpha, start.Red, start.Green, start.Blue};
  const bool coloured = Pattern.FPaintType != 2;
  const bool plainStroke = coloured && gc.StrokeColorSpace.ColorSpace != TPdfColorSpace::csPattern &&
                           gc.FillColorSpace.ColorSpace == TPdfColorSpace::csPattern;
  const bool plainFill = coloured && gc.FillColorSpace.ColorSpace != TPdfColorSpace::csPattern &&
                         gc.StrokeColorSpace.ColorSpace == TPdfColorSpace::csPattern;
  if (!plainFill) gc.FillColorSpace = cellSpace, gc.FillColor = cellColor;
  if (!plainStroke) gc.StrokeColorSpace = cellSpace, gc.StrokeColor = cellColor;
  {
    struct TDepth {
      int32_t& Depth;
      ~TDepth() { --Depth; }
    } depth{++FTilingDepth};
    auto cellBackEnd = std::make_unique<TGDIPRendering>();
    cellBackEnd->INITGdipGraphicWithGPImage(tile.get());
    cellBackEnd->SetTransformationMatrix(toTile);
    TBackEndSwap swap(FGDIPRendering, cellBackEnd);
    const float xs = std::abs(Pattern.FXStep), ys = std::abs(Pattern.FYStep);
    const TRectF box = NormalizeRectF(Pattern.FBBox);
    for (int32_t j = layout.FirstY; j <= 0; ++j) {
      for (int32_t i = layout.FirstX; i <= 0; ++i) {
        const float dx = float(i) * xs, dy = float(j) * ys;
        FGDIPRendering->SetClippingRegion(TRectF{box.Left + dx, box.Top + dy, box.Right + dx, box.Bottom + dy},
                                          gdip::CombineModeReplace);
        FGDIPRendering->ResetPath();
        ProcessPDFObject(Cell, MakeMatrix(1, 0, 0, 1, dx, dy), false, false);
      }
    }
  }
  PopGraphicsConfiguration(Walk);

  auto result = std::make_unique<TTile>();
  result->TileToWorld = MultiplyMatrix(layout.TileToPattern, MultiplyMatrix(Pattern.FXForm, gc.PTM));
  result->Copied = copied;
  result->Copies = copies;
  result->Bitmap = f > 1 ? ShrinkTile(*tile, f) : std::move(tile);
  if (!result->Bitmap) return nullptr;
  return result;
}

}  // namespace vx
