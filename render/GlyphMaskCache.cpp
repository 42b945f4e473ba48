#include "render/GlyphMaskCache.h"

#include <cmath>
#include <functional>

#include "platform/gdiplus/GraphicsPath.h"

namespace vx {

namespace {

// Collects a shape's outline into a path; anything but an outline spoils it.
class TOutlineCanvas final : public TShapeCanvas {
 public:
  gdip::GraphicsPath Path{gdip::FillModeWinding};
  bool Plain = true;

  void BeginSubPath(float X, float Y) override {
    Path.StartFigure();
    FX = X;
    FY = Y;
  }
  void AddLineToPath(float X, float Y) override {
    Path.AddLine(FX, FY, X, Y);
    FX = X;
    FY = Y;
  }
  void AddQBezierToPath(float QX, float QY, float X, float Y) override {
    AddBezierToPath(FX + 2.0f / 3.0f * (QX - FX), FY + 2.0f / 3.0f * (QY - FY), QX + (X - QX) / 3.0f,
                    QY + (Y - QY) / 3.0f, X, Y);
  }
  void AddBezierToPath(float AX, float AY, float BX, float BY, float X, float Y) override {
    Path.AddBezier(FX, FY, AX, AY, BX, BY, X, Y);
    FX = X;
    FY = Y;
  }
  void ClosePath() override { Path.CloseFigure(); }
  void ResetPath() override { Plain = false; }
  void FillPath() override { Plain = false; }
  void StrokePath(float, float) override { Plain = false; }
  void DrawShapeImage(TShapeImage&, const TPDFMatrix&) override { Plain = false; }

 private:
  float FX = 0, FY = 0;
};

}  // namespace

size_t TGlyphMaskCache::TSizeHash::operator()(const TSize& S) const {
  size_t h = size_t(S.Antialias);
  for (double v : {S.A, S.B, S.C, S.D}) h = h * 0x9E3779B97F4A7C15ull ^ std::hash<double>()(v);
  return h;
}

uint32_t TGlyphMaskCache::SizeIndex(const gdip::Affine& M, bool Antialias) {
  // Glyphs of one run share their size: only a change of size is looked up.
  const TSize size{M.a, M.b, M.c, M.d, Antialias};
  if (FLastSizeIndex != UINT32_MAX && size == FLastSize) return FLastSizeIndex;
  FLastSize = size;
  const auto [it, added] = FSizes.emplace(size, uint32_t(FSizes.size()));
  if (added) FBytes += sizeof(TSize) + 32;
  FLastSizeIndex = it->second;
  return FLastSizeIndex;
}

namespace {

size_t SlotHash(const TGenericShape* Shape, uint64_t SizePhase) {
  uint64_t h = (uint64_t(reinterpret_cast<uintptr_t>(Shape)) >> 3) ^ (SizePhase * 0x9E3779B97F4A7C15ull);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return size_t(h ^ (h >> 32));
}

}  // namespace

TGlyphMaskCache::TSlot* TGlyphMaskCache::Lookup(const TGenericShape* Shape, uint64_t SizePhase) {
  const size_t mask = FSlots.size() - 1;
  for (size_t i = SlotHash(Shape, SizePhase) & mask;; i = (i + 1) & mask) {
    TSlot& s = FSlots[i];
    if (s.Shape == nullptr || (s.Shape == Shape && s.SizePhase == SizePhase)) return &s;
  }
}

void TGlyphMaskCache::Grow() {
  std::vector<TSlot> old(FSlots.empty() ? 64 : FSlots.size() * 2);
  old.swap(FSlots);
  for (const TSlot& s : old)
    if (s.Shape != nullptr) *Lookup(s.Shape, s.SizePhase) = s;
}

const gdip::CoverageMask* TGlyphMaskCache::Find(const TGenericShape& Shape, const gdip::Affine& M, bool Antialias,
                                                int& X, int& Y) {
  if (!M.IsFinite() || std::abs(M.e) > 1e7 || std::abs(M.f) > 1e7) return nullptr;
  // The origin's whole pixel and its phase in quarters of a pixel.
  const double fx = std::floor(M.e * 4 + 0.5), fy = std::floor(M.f * 4 + 0.5);
  X = int(std::floor(fx / 4));
  Y = int(std::floor(fy / 4));
  const int phaseX = int(fx - 4.0 * X), phaseY = int(fy - 4.0 * Y);
  const uint64_t sizePhase = (uint64_t(SizeIndex(M, Antialias)) << 4) | uint64_t(phaseX << 2) | uint64_t(phaseY);
  if (FSlots.empty()) Grow();
  TSlot* slot = Lookup(&Shape, sizePhase);
  if (slot->Shape != nullptr) return slot->Mask;
  if (FBytes > kMaxBytes) return nullptr;
  TOutlineCanvas outline;
  Shape.Draw(outline, TPDFMatrix{float(M.a), float(M.b), float(M.c), float(M.d), float(phaseX) / 4.0f,
                                 float(phaseY) / 4.0f});
  std::unique_ptr<gdip::CoverageMask> mask;
  if (outline.Plain) mask = gdip::CoverageMask::Render(outline.Path, Antialias, kMaxSide);
  if (mask) FBytes += mask->Bytes();
  FBytes += sizeof(TSlot) * 2 + sizeof(mask) + 32;
  const gdip::CoverageMask* found = mask.get();
  *slot = {&Shape, sizePhase, found};
  if (mask) FMasks.push_back(std::move(mask));
  if (++FUsed * 2 > FSlots.size()) Grow();
  return found;
}

void TGlyphMaskCache::Trim() {
  if (FBytes <= kMaxBytes) return;
  FSizes.clear();
  FLastSizeIndex = UINT32_MAX;
  FSlots.clear();
  FUsed = 0;
  FMasks.clear();
  FBytes = 0;
}

}  // namespace vx
