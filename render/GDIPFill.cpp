// Filling: the current path, given paths, polygons and rectangles, and shapes replayed.
#include "render/GDIPRendering.h"

namespace vx {

void TGDIPRendering::FillPath() {
  if (CanDraw()) FGPGraphics->FillPath(&SolidBrushOf(FFillColor), FPath.get());
}

void TGDIPRendering::FillPath(const TGPBrush& Brush, const TGPGraphicsPath& Dest) {
  if (CanDraw()) FGPGraphics->FillPath(&Brush, &Dest);
}

void TGDIPRendering::FillPath(TARGBColorByte Color, const TGPGraphicsPath& Dest) { FillPath(SolidBrushOf(Color), Dest); }

void TGDIPRendering::FillPolygon(const TGPBrush& Brush, const TPolygon& Dest) {
  if (CanDraw() && Dest.Count() > 0)
    FGPGraphics->FillPolygon(&Brush, Dest.Points(), Dest.Count(), gdip::FillModeAlternate);
}

void TGDIPRendering::FillPolygon(TARGBColorByte Color, const TPolygon& Dest) { FillPolygon(SolidBrushOf(Color), Dest); }

void TGDIPRendering::FillSolidPolygons(const TGPPointF* Points, const gdip::Graphics::SolidPolygon* Polygons,
                                       size_t Count) {
  if (CanDraw() && Count > 0) FGPGraphics->FillSolidPolygons(Points, Polygons, Count);
}

void TGDIPRendering::FillRectangle(const TGPBrush& Brush, const TRectF& Dest) {
  if (!CanDraw()) return;
  const gdip::SmoothingMode previous = FGPGraphics->GetSmoothingMode();
  FGPGraphics->SetSmoothingMode(gdip::SmoothingModeNone);
  FGPGraphics->FillRectangle(&Brush, RectFToGPRect(Dest));
  FGPGraphics->SetSmoothingMode(previous);
}

void TGDIPRendering::FillRectangle(TARGBColorByte Color, const TRectF& Dest) { FillRectangle(SolidBrushOf(Color), Dest); }

void TGDIPRendering::FillRectangleNoScale(const TGPBrush& Brush, const TRectF& Dest) {
  ApplyWorld(gdip::Affine::Identity());
  FillRectangle(Brush, Dest);
  SetTransformationMatrix(GetTransformationMatrix());
}

void TGDIPRendering::FillRectangleNoScale(TARGBColorByte Color, const TRectF& Dest) {
  FillRectangleNoScale(SolidBrushOf(Color), Dest);
}

void TGDIPRendering::DrawShape(const TGenericShape& Shape, const TPDFMatrix& Mat) { Shape.Draw(*this, Mat); }

}  // namespace vx
