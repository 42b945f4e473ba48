// The back end's current path and point, and the clip deferred to the end of the path.
#include "render/GDIPRendering.h"

#include <cstdint>
#include <memory>

namespace vx {

void TGDIPRendering::BeginSubPath(float NewX, float NewY) {
  FX = FStartX = NewX;
  FY = FStartY = NewY;
  EditPath().StartFigure();
}

void TGDIPRendering::AddLineToPath(float EndX, float EndY) {
  EditPath().AddLine(FX, FY, EndX, EndY);
  FX = EndX;
  FY = EndY;
}

void TGDIPRendering::AddBezierToPath(float CtAX, float CtAY, float CtBX, float CtBY, float EndX, float EndY) {
  EditPath().AddBezier(FX, FY, CtAX, CtAY, CtBX, CtBY, EndX, EndY);
  FX = EndX;
  FY = EndY;
}

// The quadratic curve raised to a cubic one: C1 = P0 + 2/3 (Q - P0), C2 = Q + 1/3 (E - Q).
void TGDIPRendering::AddQBezierToPath(float QX, float QY, float EndX, float EndY) {
  using L = long double;
  constexpr L kTwoThirds = 2.0L / 3.0L, kOneThird = 1.0L / 3.0L;
  const float c1x = float(FX + kTwoThirds * (L(QX) - FX)), c1y = float(FY + kTwoThirds * (L(QY) - FY));
  const float c2x = float(QX + kOneThird * (L(EndX) - QX)), c2y = float(QY + kOneThird * (L(EndY) - QY));
  AddBezierToPath(c1x, c1y, c2x, c2y, EndX, EndY);
}

void TGDIPRendering::AddRectangleToPath(float ALeft, float ATop, float AWidth, float AHeight) {
  EditPath().AddRectangle(TGPRectF(ALeft, ATop, AWidth, AHeight));
}

void TGDIPRendering::AddEllipseToPath(float X, float Y, float Width, float Height) {
  EditPath().AddEllipse(X, Y, Width, Height);
  FX = X + Width;
  FY = Y + Height;
}

// A line after the close starts where the figure started, as the content's current point does.
void TGDIPRendering::ClosePath() {
  EditPath().CloseFigure();
  FX = FStartX;
  FY = FStartY;
}

void TGDIPRendering::CloseSubPaths() { EditPath().CloseAllFigures(); }

void TGDIPRendering::ResetPath() {
  if (FClipOnReset) {
    FClipOnReset = false;
    if (FPath->GetFillMode() != FClippingRule) EditPath().SetFillMode(FClippingRule);
    IntersectClipWithPath();
  }
  // A path a saved state shares stays as it is; this one starts afresh.
  ReleaseUnheldSnapshot();
  if (FPath.use_count() > 1)
    FPath = std::make_shared<TGPGraphicsPath>();
  else
    EditPath().Reset();
}

void TGDIPRendering::ReleaseUnheldSnapshot() {
  if (FPathSnapshot.use_count() == 1) FPathSnapshot.reset();  // no saved state holds it any more
}

TGPGraphicsPath& TGDIPRendering::EditPath() {
  ReleaseUnheldSnapshot();
  if (FPath.use_count() > 1) FPath = std::make_shared<TGPGraphicsPath>(*FPath);
  // Every path held here was made non-const; this one is no longer shared.
  return const_cast<TGPGraphicsPath&>(*FPath);
}

std::shared_ptr<const TGPGraphicsPath> TGDIPRendering::CopyCurrentPath() {
  const int64_t points = FPath->GetPointCount();
  if (points == 0) return CopyEmptyPath();
  // Saves with no change of the path in between hand out the same snapshot.
  if (FPathSnapshot && FPathSnapshot.get() == FPath.get()) return FPathSnapshot;
  // Each other snapshot may come to hold a copy of its own: past the budget a save keeps none.
  if (*FSavedPathPoints + points > kMaxSavedPathPoints) return CopyEmptyPath();
  *FSavedPathPoints += points;
  FPathSnapshot = std::shared_ptr<const TGPGraphicsPath>(
      FPath.get(), [path = FPath, ledger = FSavedPathPoints, points](const TGPGraphicsPath*) { *ledger -= points; });
  return FPathSnapshot;
}

std::shared_ptr<const TGPGraphicsPath> TGDIPRendering::CopyEmptyPath() {
  if (!FEmptyPath) FEmptyPath = std::make_shared<TGPGraphicsPath>();
  return FEmptyPath;
}

void TGDIPRendering::SetCurrentPath(const TGPGraphicsPath& Path) { FPath = std::make_shared<TGPGraphicsPath>(Path); }

void TGDIPRendering::SetCurrentPath(std::shared_ptr<const TGPGraphicsPath> Path) {
  if (Path)
    FPath = std::move(Path);
  else
    FPath = std::make_shared<TGPGraphicsPath>();
}

}  // namespace vx
