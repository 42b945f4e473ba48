#include "render/GlyphMaskCache.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <new>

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
  FLastSizeIndex = FSizes.emplace(size, uint32_t(FSizes.size())).first->second;
  return FLastSizeIndex;
}

namespace {

size_t SlotHash(const TGenericShape* Shape, uint64_t SizePhase) {
  uint64_t h = (uint64_t(reinterpret_cast<uintptr_t>(Shape)) >> 3) ^ (SizePhase * 0x9E3779B97F4A7C15ull);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return size_t(h ^ (h >> 32));
}

constexpr size_t kChunkBytes = size_t(64) << 10;
// A size entry of the table: the key, the value and the hash node around them.
constexpr size_t kSizeEntryBytes = 80;

}  // namespace

TGlyphMaskCache::TSlot* TGlyphMaskCache::TGeneration::Lookup(const TGenericShape* Shape, uint64_t SizePhase) {
  const size_t mask = Slots.size() - 1;
  for (size_t i = SlotHash(Shape, SizePhase) & mask;; i = (i + 1) & mask) {
    TSlot& s = Slots[i];
    if (s.Shape == nullptr || (s.Shape == Shape && s.SizePhase == SizePhase)) return &s;
  }
}

void TGlyphMaskCache::TGeneration::Grow() {
  std::vector<TSlot> old(Slots.empty() ? 64 : Slots.size() * 2);
  old.swap(Slots);
  Bytes += (Slots.size() - old.size()) * sizeof(TSlot);
  for (const TSlot& s : old)
    if (s.Shape != nullptr) *Lookup(s.Shape, s.SizePhase) = s;
}

void TGlyphMaskCache::TGeneration::Add(const TGenericShape* Shape, uint64_t SizePhase,
                                       const gdip::CoverageMask* Mask) {
  if (Slots.empty()) Grow();
  *Lookup(Shape, SizePhase) = {Shape, SizePhase, Mask};
  if (++Used * 2 > Slots.size()) Grow();
}

const gdip::CoverageMask* TGlyphMaskCache::TGeneration::Keep(const gdip::CoverageMask& Mask) {
  constexpr size_t align = alignof(gdip::CoverageMask);
  const size_t need = (sizeof(gdip::CoverageMask) + Mask.PackedBytes() + align - 1) / align * align;
  uint8_t* at;
  if (need > kChunkBytes / 4) {
    // A large mask takes a chunk of its own, leaving the current one to small masks.
    Chunks.push_back(std::make_unique_for_overwrite<uint8_t[]>(need));
    at = Chunks.back().get();
    Bytes += need;
  } else {
    if (need > Left) {
      Chunks.push_back(std::make_unique_for_overwrite<uint8_t[]>(kChunkBytes));
      Next = Chunks.back().get();
      Left = kChunkBytes;
      Bytes += kChunkBytes;
    }
    at = Next;
    Next += need;
    Left -= need;
  }
  return new (at) gdip::CoverageMask(Mask.PackInto(at + sizeof(gdip::CoverageMask)));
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
  if (FNew.Used > 0)
    if (const TSlot* slot = FNew.Lookup(&Shape, sizePhase); slot->Shape != nullptr) return slot->Mask;
  const TSlot* old = FOld.Used > 0 ? FOld.Lookup(&Shape, sizePhase) : nullptr;
  if (old && old->Shape == nullptr) old = nullptr;
  if (Bytes() > kMaxBytes) return old ? old->Mask : nullptr;
  gdip::CoverageMask made;
  const gdip::CoverageMask* source = nullptr;
  if (old) {
    source = old->Mask;
  } else {
    TOutlineCanvas outline;
    Shape.Draw(outline, TPDFMatrix{float(M.a), float(M.b), float(M.c), float(M.d), float(phaseX) / 4.0f,
                                   float(phaseY) / 4.0f});
    if (outline.Plain && FRenderer.Render(outline.Path, Antialias, kMaxSide, &made)) source = &made;
    ++FRendered;
  }
  const gdip::CoverageMask* kept = source ? FNew.Keep(*source) : nullptr;
  FNew.Add(&Shape, sizePhase, kept);
  return kept;
}

void TGlyphMaskCache::Trim() {
  if (FSizes.size() > kMaxSizes || Bytes() > kMaxBytes) {
    FSizes.clear();
    FLastSizeIndex = UINT32_MAX;
    FNew = TGeneration{};
    FOld = TGeneration{};
    return;
  }
  if (FNew.Bytes <= kGenerationBytes) return;
  FOld = std::move(FNew);
  FNew = TGeneration{};
}

size_t TGlyphMaskCache::Bytes() const { return FNew.Bytes + FOld.Bytes + FSizes.size() * kSizeEntryBytes; }

}  // namespace vx
