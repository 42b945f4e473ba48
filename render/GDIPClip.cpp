// The back end's clip: setting and combining it, snapshots of it, and visibility tests.
#include "render/GDIPRendering.h"

namespace vx {
namespace {

// Everything drawn under a transform that cannot be inverted collapses: its clip covers nothing.
void ClipToNothing(TGPGraphics& G, gdip::CombineMode Mode) {
  TGPRegion empty;
  empty.MakeEmpty();
  G.SetClip(&empty, Mode == gdip::CombineModeReplace ? gdip::CombineModeReplace : gdip::CombineModeIntersect);
}

}  // namespace

void TGDIPRendering::IntersectClipWithPath() {
  if (FGPGraphics == nullptr) return;
  if (!FWorldUsable)
    ClipToNothing(*FGPGraphics, gdip::CombineModeIntersect);
  else
    FGPGraphics->SetClip(FPath.get(), gdip::CombineModeIntersect);
}

void TGDIPRendering::SetClippingRegion(const TGPRegion& ClipRegion, gdip::CombineMode combineMode) {
  if (FGPGraphics != nullptr) FGPGraphics->SetClip(&ClipRegion, combineMode);
}

void TGDIPRendering::SetClippingRegion(const TRectF& Rect, gdip::CombineMode combineMode) {
  if (FGPGraphics == nullptr) return;
  if (!FWorldUsable)
    ClipToNothing(*FGPGraphics, combineMode);
  else
    FGPGraphics->SetClip(RectFToGPRect(Rect), combineMode);
}

std::shared_ptr<const TGPRegion> TGDIPRendering::GetCurrentClipRegion() {
  TGPRegion now;
  if (FGPGraphics != nullptr) FGPGraphics->GetClip(&now);
  if (!FClipSnapshot || FClipSnapshot->List() != now.List() || !(FClipSnapshot->Space() == now.Space()))
    FClipSnapshot = std::make_shared<const TGPRegion>(now);
  return FClipSnapshot;
}

bool TGDIPRendering::GetCurrentClipRect(TRectF& Rect) {
  if (FGPGraphics == nullptr) return false;
  TGPRegion clip;
  if (FGPGraphics->GetClip(&clip) != gdip::Ok || clip.IsInfinite(FGPGraphics)) return false;
  TGPRectF bounds;
  if (FGPGraphics->GetClipBounds(&bounds) != gdip::Ok) return false;
  Rect = GPRectToRectF(bounds);
  return true;
}

TGPRect TGDIPRendering::GetRegionBounds(const TGPRegion& ClipRegion) const {
  TGPRect r;
  ClipRegion.GetBounds(&r, FGPGraphics);
  return r;
}

bool TGDIPRendering::IsInfiniteRegion(const TGPRegion& R) const { return R.IsInfinite(FGPGraphics); }

bool TGDIPRendering::PointInClip(const TGPPointF& aPoint) const {
  return FGPGraphics != nullptr && FGPGraphics->IsVisible(aPoint);
}

bool TGDIPRendering::RectInClip(const TGPRect& aRect) const {
  return FGPGraphics != nullptr && FGPGraphics->IsVisible(aRect);
}

}  // namespace vx
