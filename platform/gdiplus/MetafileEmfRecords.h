// The records of a metafile written as EMF drawing records and as EMF+ drawing records.
#pragma once

#include "platform/gdiplus/EmfBuffer.h"
#include "platform/gdiplus/MetafileRecords.h"

namespace vx::gdip {

// Logical units a device pixel in the EMF records (coordinates are integers).
inline constexpr int32_t kEmfSubpixels = 16;

// EMF: the mapping to pixels, then paths filled or stroked with pens and brushes, clips
// selected as paths, bitmaps alpha-blended. The handles used (1 and 2) stay below kEmfHandles.
inline constexpr uint32_t kEmfHandles = 3;
bool AppendEmfRecords(TEmfBuffer& emf, const MetafileRecords& records);

// EMF+: path objects filled with colours or drawn with pen objects, clips set from paths,
// bitmaps as PNG-compressed image objects.
bool AppendPlusRecords(TEmfBuffer& emf, const MetafileRecords& records);

// A premultiplied BGRA patch of `width` x `height` as an EMF+ bitmap object `id` drawn at (x, y).
bool AppendPlusBitmap(TEmfBuffer& emf, uint32_t id, const uint8_t* pixels, int32_t width, int32_t height,
                      int32_t stride, int32_t x, int32_t y);

}  // namespace vx::gdip
