// Pixel buffers of bitmaps. Large ones are mapped from the system on their own and unmapped when
// freed, so that a page-sized buffer returns its memory at once: from the heap, freed buffers of
// that size would stay resident and serve the next page. The last one freed is kept for the next
// buffer of its size (the next page's bitmap) until a buffer of another size is made or
// ReleaseKeptPixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vx::gdip {

// Buffers from this size up are mapped on their own.
inline constexpr size_t kMappedPixelBytes = size_t(1) << 20;
// Freed mappings up to this size are kept for reuse.
inline constexpr size_t kMaxKeptPixelBytes = size_t(64) << 20;

// Frees a buffer as it was allocated: unmapped when `mapped` holds its mapped length.
struct FreePixels {
  size_t mapped = 0;
  void operator()(uint8_t* p) const;
};
using PixelBytes = std::unique_ptr<uint8_t[], FreePixels>;

// A zero-filled buffer; null when `bytes` is 0 or cannot be had.
PixelBytes AllocatePixels(uint64_t bytes);
// A buffer whose bytes are all about to be written; null as above.
PixelBytes AllocateUnsetPixels(uint64_t bytes);
// Writes `fill` into every 32-bit pixel of `bytes` bytes at `p`.
void FillPixels(uint8_t* p, uint64_t bytes, uint32_t fill);

// Frees a buffer at once: a mapped one is never kept for reuse.
void DiscardPixels(PixelBytes p);

// Unmaps the kept buffer (a document is done with).
void ReleaseKeptPixels();

}  // namespace vx::gdip
