// Glyph runs of the back end: small glyphs painted from cached coverage masks.
#include "render/GDIPRendering.h"
#include "render/GlyphMaskCache.h"

namespace vx {

bool TGDIPRendering::CanPaintGlyphMasks() const { return CanDraw() && FGPGraphics->DrawsPixels(); }

void TGDIPRendering::BeginGlyphRun(TGlyphMaskCache& Cache) {
  FGlyphMasks = &Cache;
  FGlyphMasks->Trim();
  FGlyphRun.clear();
  FCollectGlyphs = CanPaintGlyphMasks();
}

void TGDIPRendering::FillGlyphRun() {
  FCollectGlyphs = false;
  if (!FGlyphRun.empty() && CanDraw()) FGPGraphics->FillMasks(&SolidBrushOf(FFillColor), FGlyphRun.data(), FGlyphRun.size());
  FGlyphRun.clear();
}

bool TGDIPRendering::TakeShape(const TGenericShape& Shape, const TPDFMatrix& Mat) {
  if (!FCollectGlyphs || !FGlyphMasks) return false;
  if (Shape.Commands().empty()) return true;
  const gdip::Affine toDevice =
      gdip::Then(gdip::Affine{Mat.a, Mat.b, Mat.c, Mat.d, Mat.e, Mat.f}, FGPGraphics->DeviceTransform());
  int x = 0, y = 0;
  const gdip::CoverageMask* mask = FGlyphMasks->Find(Shape, toDevice, FGPGraphics->Antialiased(), x, y);
  if (!mask) return false;
  FGlyphRun.push_back({mask, x, y});
  return true;
}

}  // namespace vx
