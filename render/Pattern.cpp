// Painting with a pattern: a tiling pattern's cell rendered once into a tile that repeats over
// the path under the pattern's full matrix, or a shading pattern's shading clipped to the path.
#include "core/PDFObjects.h"
#include "render/ShadingEntries.h"
#include "render/TileLayout.h"
#include "render/TilePainting.h"
#include "render/TileSampling.h"
#include "render/uGDIPDrawing.h"
#include "render/uRasterizer.h"

namespace vx {
namespace {

// Holds another back end in the rasterizer's place for its lifetime.
class TBackEndSwap {
 public:
  TBackEndSwap(std::unique_ptr<TGDIPRendering>& Slot, std::unique_ptr<TGDIPRendering>& Other)
      : FSlot(Slot), FOther(Other) {
    std::swap(FSlot, FOther);
  }
  ~TBackEndSwap() { std::swap(FSlot, FOther); }
  TBackEndSwap(const TBackEndSwap&) = delete;
  TBackEndSwap& operator=(const TBackEndSwap&) = delete;

 private:
  std::unique_ptr<TGDIPRendering>& FSlot;
  std::unique_ptr<TGDIPRendering>& FOther;
};

}  // namespace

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
    std::unique_ptr<TTile> tile = RenderTilingCell(Walk, cell, record, base);
    if (!tile || !FillWithTile(be, *tile, be.CurrentPath())) ShowError("Pattern bitmap generation failure!");
    return true;
  }

  TPDFDictionary* dict = AsDictionary(pattern);
  if (!dict) return false;
  TPDFDictionary* shading = AsDictionary(dict->FindValueByKeyName("Shading", true));
  if (!shading) return false;
  const TGPRegion region(&be.CurrentPath());
  be.SetClippingRegion(region, gdip::CombineModeIntersect);
  record.FXForm = ReadMatrixEntry(dict);
  // The pattern's space is that of the content it is painted in, as for tiling patterns.
  Walk.CTM = MultiplyMatrix(record.FXForm, gc.PTM);
  gc.CTM = Walk.CTM;
  if (Stroke) gc.FillColor.Alpha = gc.StrokeColor.Alpha;  // the shading's colours take the paint's alpha
  if (FRasterizerMode == TRasterizerMode::rmRendering) DrawShading(Walk, shading);
  return true;
}

std::unique_ptr<TTile> TPostScriptRasterizer::RenderTilingCell(TContentWalk& Walk, TPDFStream* Cell,
                                                              const TPattern& Pattern, TARGBColorByte BaseColor) {
  TTileLayout layout;
  TPDFMatrix toTile;
  if (!TTileLayoutMaker::Make(Pattern.FXStep, Pattern.FYStep, Pattern.FBBox, TransformPatternPoint(Pattern), layout) ||
      !InvertMatrix(layout.TileToPattern, toTile))
    return nullptr;
  const int32_t f = layout.Oversample;
  auto tile = std::make_unique<gdip::Bitmap>(layout.Width * f, layout.Height * f, gdip::PixelFormat32bppPARGB);
  if (tile->GetLastStatus() != gdip::Ok || tile->GetWidth() != uint32_t(layout.Width * f)) return nullptr;
  toTile = MultiplyMatrix(toTile, MakeMatrix(float(f), 0, 0, float(f), 0, 0));

  PushGraphicsConfiguration(Walk);
  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  // The cell's spaces are never patterns: an uncoloured cell paints in the base colour, a
  // coloured one starts in black like any content; both with the alpha of the paint.
  const TARGBColorByte start = Pattern.FPaintType == 2 ? BaseColor : TARGBColorByte{255, 0, 0, 0};
  gc.FillColorSpace = gc.StrokeColorSpace = TGenericColorSpace{
      Pattern.FPaintType == 2 ? TPdfColorSpace::csDeviceRGB : TPdfColorSpace::csDeviceGray, nullptr};
  gc.FillColor = gc.StrokeColor = TARGBColorByte{BaseColor.Alpha, start.Red, start.Green, start.Blue};
  {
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
  result->Bitmap = f > 1 ? ShrinkTile(*tile, f) : std::move(tile);
  if (!result->Bitmap) return nullptr;
  return result;
}

}  // namespace vx
