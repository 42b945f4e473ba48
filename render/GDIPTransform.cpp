// The back end's world transform: the stored matrix, changes that leave it alone, and points
// between world and device coordinates.
#include <cmath>

#include "render/GDIPRendering.h"

namespace vx {
namespace {

gdip::Affine ToAffine(const TPDFMatrix& M) { return {M.a, M.b, M.c, M.d, M.e, M.f}; }

}  // namespace

// A transform that cannot be inverted never reaches the graphics (its world would stay as it
// was); the back end draws nothing until a usable one comes.
void TGDIPRendering::ApplyWorld(const gdip::Affine& World) {
  FWorld = World;
  FWorldUsable = World.IsInvertible();
  if (FWorldUsable && FGPGraphics != nullptr) {
    const gdip::Matrix m(World);
    FGPGraphics->SetTransform(&m);
  }
}

void TGDIPRendering::SetTransformationMatrix(float ScaleX, float RotateX, float RotateY, float ScaleY,
                                             float OriginX, float OriginY) {
  FScaleX = ScaleX;
  FRotateX = RotateX;
  FRotateY = RotateY;
  FScaleY = ScaleY;
  FOriginX = OriginX;
  FOriginY = OriginY;
  ApplyWorld({ScaleX, RotateX, RotateY, ScaleY, OriginX, OriginY});
}

void TGDIPRendering::SetTransformationMatrix(const TPDFMatrix& Matrix) {
  SetTransformationMatrix(Matrix.a, Matrix.b, Matrix.c, Matrix.d, Matrix.e, Matrix.f);
}

TPDFMatrix TGDIPRendering::GetTransformationMatrix() const {
  return TPDFMatrix{FScaleX, FRotateX, FRotateY, FScaleY, FOriginX, FOriginY};
}

void TGDIPRendering::AddTransformationMatrix(const TPDFMatrix& Matrix, bool BeforeAfter) {
  ApplyWorld(gdip::Combine(FWorld, ToAffine(Matrix), BeforeAfter ? gdip::MatrixOrderPrepend : gdip::MatrixOrderAppend));
}

void TGDIPRendering::SetRotation(float Rotation) {
  ApplyWorld(std::isfinite(Rotation) ? gdip::Affine::Rotation(Rotation) : gdip::Affine{0, 0, 0, 0, 0, 0});
}

void TGDIPRendering::SetScale(float ScaleX, float ScaleY) { ApplyWorld(gdip::Affine::Scaling(ScaleX, ScaleY)); }

void TGDIPRendering::TranslatePoint(TGPPointF& Point, bool Word2Device) const {
  double x = Point.X, y = Point.Y;
  if (Word2Device) {
    FWorld.Apply(x, y);
  } else {
    if (!FWorld.IsInvertible()) return;  // no world point maps there
    FWorld.Inverse().Apply(x, y);
  }
  Point = TGPPointF(float(x), float(y));
}

void TGDIPRendering::AdjustPoint(TGPPointF& Point) const {
  if (!FWorld.IsInvertible()) return;
  double x = Point.X, y = Point.Y;
  FWorld.Apply(x, y);
  x = std::nearbyint(x);
  y = std::nearbyint(y);
  FWorld.Inverse().Apply(x, y);
  Point = TGPPointF(float(x), float(y));
}

void TGDIPRendering::TransformRect(TRectF& RCT) const {
  TGPPointF p1(RCT.Left, RCT.Top), p2(RCT.Right, RCT.Bottom);
  TranslatePoint(p1, true);
  TranslatePoint(p2, true);
  RCT = TRectF{p1.X, p1.Y, p2.X, p2.Y};
}

}  // namespace vx
