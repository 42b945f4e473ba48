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

size_t TGlyphMaskCache::THash::operator()(const TKey& K) const {
  size_t h = std::hash<const void*>()(K.Shape);
  for (double v : {K.A, K.B, K.C, K.D}) h = h * 0x9E3779B97F4A7C15ull ^ std::hash<double>()(v);
  return h ^ (size_t(uint8_t(K.PhaseX)) << 1) ^ (size_t(uint8_t(K.PhaseY)) << 5) ^ size_t(K.Antialias);
}

const gdip::CoverageMask* TGlyphMaskCache::Find(const TGenericShape& Shape, const gdip::Affine& M, bool Antialias,
                                                int& X, int& Y) {
  if (!M.IsFinite() || std::abs(M.e) > 1e7 || std::abs(M.f) > 1e7) return nullptr;
  // The origin's whole pixel and its phase in quarters of a pixel.
  const double fx = std::floor(M.e * 4 + 0.5), fy = std::floor(M.f * 4 + 0.5);
  X = int(std::floor(fx / 4));
  Y = int(std::floor(fy / 4));
  const TKey key{&Shape, M.a, M.b, M.c, M.d, int8_t(fx - 4.0 * X), int8_t(fy - 4.0 * Y), Antialias};
  auto it = FMasks.find(key);
  if (it != FMasks.end()) return it->second.get();
  if (FBytes > kMaxBytes) return nullptr;
  TOutlineCanvas outline;
  Shape.Draw(outline, TPDFMatrix{float(M.a), float(M.b), float(M.c), float(M.d), float(key.PhaseX) / 4.0f,
                                 float(key.PhaseY) / 4.0f});
  std::unique_ptr<gdip::CoverageMask> mask;
  if (outline.Plain) mask = gdip::CoverageMask::Render(outline.Path, Antialias, kMaxSide);
  if (mask) FBytes += mask->Bytes();
  FBytes += sizeof(TKey) + 32;
  return FMasks.emplace(key, std::move(mask)).first->second.get();
}

void TGlyphMaskCache::Trim() {
  if (FBytes <= kMaxBytes) return;
  FMasks.clear();
  FBytes = 0;
}

}  // namespace vx
