// Coverage masks of glyph shapes, per device size and quarter-pixel phase, kept for a page.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gdiplus/CoverageMask.h"
#include "platform/gdiplus/Matrix.h"
#include "render/GenericShape.h"

namespace vx {

class TGlyphMaskCache {
 public:
  // Glyphs wider or higher than this many device pixels are drawn as paths.
  static constexpr int kMaxSide = 256;
  // Masks together hold at most about this many bytes; past it no new mask is made until Trim.
  static constexpr size_t kMaxBytes = size_t(48) << 20;

  // The mask of Shape through ShapeToDevice, and the device pixel (X, Y) its origin lands on.
  // Null when the shape is not a plain outline, is too large, or the cache is full: it is then
  // drawn as a path. Masks stay valid until Trim.
  const gdip::CoverageMask* Find(const TGenericShape& Shape, const gdip::Affine& ShapeToDevice, bool Antialias,
                                 int& X, int& Y);
  // Empties the cache when it is full (no mask may be in use).
  void Trim();

 private:
  // A device size: the linear part of the shape's matrix and the anti-aliasing.
  struct TSize {
    double A, B, C, D;
    bool Antialias;
    bool operator==(const TSize&) const = default;
  };
  struct TSizeHash {
    size_t operator()(const TSize& S) const;
  };
  // A mask's key: the shape, the number of its size and its phase, packed.
  struct TSlot {
    const TGenericShape* Shape = nullptr;  // null: free
    uint64_t SizePhase = 0;
    const gdip::CoverageMask* Mask = nullptr;  // held by FMasks; null: drawn as a path
  };
  uint32_t SizeIndex(const gdip::Affine& M, bool Antialias);
  TSlot* Lookup(const TGenericShape* Shape, uint64_t SizePhase);
  void Grow();

  std::unordered_map<TSize, uint32_t, TSizeHash> FSizes;
  TSize FLastSize{};
  uint32_t FLastSizeIndex = UINT32_MAX;
  std::vector<TSlot> FSlots;  // open addressing, a power of two long, at most half full
  size_t FUsed = 0;
  std::vector<std::unique_ptr<gdip::CoverageMask>> FMasks;
  size_t FBytes = 0;
};

}  // namespace vx
