// Coverage masks of glyph shapes, per device size and quarter-pixel phase, kept within a budget
// of bytes across the pages of a document.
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
  // Masks are made into a new generation; once it holds this many bytes, Trim makes it the old
  // one and frees the one before. A mask found among the old ones is copied into the new.
  static constexpr size_t kGenerationBytes = size_t(1) << 20;
  // Past this many bytes held no new mask is made (the glyph is drawn as a path), and Trim
  // starts afresh; so it does past this many device sizes.
  static constexpr size_t kMaxBytes = size_t(16) << 20;
  static constexpr size_t kMaxSizes = 4096;

  TGlyphMaskCache() = default;
  TGlyphMaskCache(const TGlyphMaskCache&) = delete;
  TGlyphMaskCache& operator=(const TGlyphMaskCache&) = delete;

  // The mask of Shape through ShapeToDevice, and the device pixel (X, Y) its origin lands on.
  // Null when the shape is not a plain outline, is too large, or the cache is full: it is then
  // drawn as a path. Masks stay valid until Trim.
  const gdip::CoverageMask* Find(const TGenericShape& Shape, const gdip::Affine& ShapeToDevice, bool Antialias,
                                 int& X, int& Y);
  // Called between glyph runs (no mask may be in use): frees the old generation when the new
  // one is full, or everything past the limits.
  void Trim();

  // The bytes held by masks and tables, and the number of masks rendered so far.
  size_t Bytes() const;
  size_t MasksRendered() const { return FRendered; }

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
    const gdip::CoverageMask* Mask = nullptr;  // in the generation's chunks; null: drawn as a path
  };
  // Masks in chunks of memory freed together, and the open-addressing table that finds them.
  struct TGeneration {
    std::vector<TSlot> Slots;  // a power of two long, at most half full
    size_t Used = 0;
    std::vector<std::unique_ptr<uint8_t[]>> Chunks;
    uint8_t* Next = nullptr;  // free space in the last chunk
    size_t Left = 0;
    size_t Bytes = 0;

    // The slot of the key, or the free slot where it goes.
    TSlot* Lookup(const TGenericShape* Shape, uint64_t SizePhase);
    void Add(const TGenericShape* Shape, uint64_t SizePhase, const gdip::CoverageMask* Mask);
    // A copy of Mask in the chunks.
    const gdip::CoverageMask* Keep(const gdip::CoverageMask& Mask);
    void Grow();
  };
  uint32_t SizeIndex(const gdip::Affine& M, bool Antialias);

  std::unordered_map<TSize, uint32_t, TSizeHash> FSizes;
  TSize FLastSize{};
  uint32_t FLastSizeIndex = UINT32_MAX;
  TGeneration FNew, FOld;
  gdip::CoverageMaskRenderer FRenderer;
  size_t FRendered = 0;
};

}  // namespace vx
