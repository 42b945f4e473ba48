// Tile pixels: an oversampled tile averaged down to its size, and a tile sampled over an area.
#pragma once

#include <cstdint>
#include <memory>

#include "core/uPDFMatrix.h"
#include "platform/gdiplus/GdiPlus.h"

namespace vx {

// Large (premultiplied ARGB, Factor times the size in each direction) averaged over blocks of
// Factor x Factor pixels; nil when it cannot be read or the result cannot be made.
std::unique_ptr<gdip::Bitmap> ShrinkTile(gdip::Bitmap& Large, int32_t Factor);

// The Area of device pixels painted with Tile repeated, each pixel taking the tile pixel under
// its centre (DeviceToTile maps device points to tile pixels); nil when a bitmap cannot be made.
std::unique_ptr<gdip::Bitmap> SampleTileArea(gdip::Bitmap& Tile, const TPDFMatrix& DeviceToTile, const gdip::Rect& Area);
// The same written into the top-left Area.Width x Area.Height pixels of Out; false when Out is
// smaller or a bitmap cannot be read or written.
bool SampleTileRows(gdip::Bitmap& Tile, const TPDFMatrix& DeviceToTile, const gdip::Rect& Area, gdip::Bitmap& Out);

}  // namespace vx
