// Coverage masks of glyph shapes, per device size and quarter-pixel phase, kept for a page.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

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
  struct TKey {
    const TGenericShape* Shape;
    double A, B, C, D;
    int8_t PhaseX, PhaseY;
    bool Antialias;
    bool operator==(const TKey&) const = default;
  };
  struct THash {
    size_t operator()(const TKey& K) const;
  };
  std::unordered_map<TKey, std::unique_ptr<gdip::CoverageMask>, THash> FMasks;  // null: drawn as a path
  size_t FBytes = 0;
};

}  // namespace vx
