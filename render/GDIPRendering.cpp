// The back end's set-up, graphics configuration and line-style state.
#include "render/GDIPRendering.h"

#include <utility>

namespace vx {

TGDIPRendering::TGDIPRendering() = default;

// Snapshots handed out live on with their holders; the graphics goes before the path and the
// page clip.
TGDIPRendering::~TGDIPRendering() {
  FOwnGraphics.reset();
  FGPGraphics = nullptr;
}

void TGDIPRendering::INITGdipGraphicFromCanvas(gdip::HDC Canvas) {
  FCanvas = Canvas;
  FOwnGraphics = TGPGraphics::FromHDC(Canvas);
  FGPGraphics = FOwnGraphics.get();
  FExtGraphics = false;
  AfterInit();
}

void TGDIPRendering::INITGdipGraphicFromGPGraphics(TGPGraphics* Graphics) {
  FOwnGraphics.reset();
  FGPGraphics = Graphics != nullptr && Graphics->IsValid() ? Graphics : nullptr;
  FExtGraphics = true;
  AfterInit();
}

void TGDIPRendering::INITGdipGraphicWithGPImage(TGPImage* Image) {
  FOwnGraphics = TGPGraphics::FromImage(Image);
  FGPGraphics = FOwnGraphics.get();
  FExtGraphics = false;
  AfterInit();
}

void TGDIPRendering::AfterInit() {
  FClipSnapshot.reset();
  if (FGPGraphics == nullptr) return;
  gdip::Matrix m;
  FGPGraphics->GetTransform(&m);
  FWorld = m.Value();
  FWorldUsable = true;
  FGPGraphics->SetPageUnit(gdip::UnitPixel);
  SetDefaultGPGraphicsConfiguration();
}

void TGDIPRendering::SetDefaultGPGraphicsConfiguration() {
  if (FGPGraphics == nullptr) return;
  FGPGraphics->SetSmoothingMode(gdip::SmoothingModeAntiAlias);
  FGPGraphics->SetTextRenderingHint(gdip::TextRenderingHintSingleBitPerPixel);
  FGPGraphics->SetInterpolationMode(gdip::InterpolationModeDefault);
  FGPGraphics->SetPixelOffsetMode(gdip::PixelOffsetModeHalf);
  FGPGraphics->SetCompositingQuality(gdip::CompositingQualityAssumeLinear);
}

void TGDIPRendering::INITInitialClipRegion(float OffsetX, float OffsetY) {
  float w = FPageWidth, h = FPageHeight;
  if (FRotation == 90 || FRotation == 270) std::swap(w, h);
  // The clip holds every device pixel the page touches: a page a fraction of a pixel wider
  // than whole pixels keeps its last row and column.
  float ulx = OffsetX, uly = OffsetY, urx = OffsetX + w, ury = OffsetY, llx = OffsetX, lly = OffsetY + h;
  CoverWholePixels(ulx, uly, urx, ury, llx, lly);
  BeginSubPath(ulx, uly);
  AddLineToPath(urx, ury);
  AddLineToPath(urx + llx - ulx, ury + lly - uly);
  AddLineToPath(llx, lly);
  FInitClipRegion = std::make_unique<TGPRegion>(FPath.get());
  if (FWorldUsable)
    SetClippingRegion(*FInitClipRegion, gdip::CombineModeReplace);
  else
    SetClippingRegion(TRectF{}, gdip::CombineModeReplace);  // a collapsed page shows nothing
  ResetPath();
}

void TGDIPRendering::SetLineDash(const TSingleDynArray& DashArray, float Phase, float Scale) {
  FLineDashArray.resize(DashArray.size());
  for (size_t i = 0; i < DashArray.size(); ++i) FLineDashArray[i] = DashArray[i] * Scale;
  FLineDashPhase = Phase * Scale;
  FHasDashArray = true;
}

void TGDIPRendering::SetInterpolationMode(int32_t InterpolationMode) {
  if (FGPGraphics != nullptr) FGPGraphics->SetInterpolationMode(gdip::InterpolationMode(InterpolationMode));
}

void TGDIPRendering::SetSmoothingMode(int32_t SmoothingMode) {
  if (FGPGraphics != nullptr) FGPGraphics->SetSmoothingMode(gdip::SmoothingMode(SmoothingMode));
}

gdip::SolidBrush& TGDIPRendering::SolidBrushOf(TARGBColorByte Color) {
  FBrush.SetColor(ToGPColor(Color));
  return FBrush;
}

}  // namespace vx
