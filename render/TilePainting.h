// Painting a path, or its stroke, with a tile repeated over the plane: pixel for pixel when the
// tile meets the device grid unscaled, otherwise through the area to paint sampled once in device
// pixels.
#pragma once

#include <memory>

#include "core/uPDFMatrix.h"
#include "render/TileCopies.h"
#include "render/GDIPTypes.h"

namespace vx {

class TGDIPRendering;

// One step of a tiling pattern's lattice, ready to repeat.
struct TTile {
  std::unique_ptr<gdip::Bitmap> Bitmap;  // premultiplied ARGB
  TPDFMatrix TileToWorld;                // tile pixels to page space
  // Set when Bitmap is one cell on the device grid, to be copied to the lattice's points.
  bool Copied = false;
  TTileCopies Copies;
};

// False when M cannot be inverted.
bool InvertMatrix(const TPDFMatrix& M, TPDFMatrix& Result);

// Fills Path (page space, its own fill rule) of the back end with the tile. False when no brush
// could be made.
bool FillWithTile(TGDIPRendering& BE, const TTile& Tile, const TGPGraphicsPath& Path);
// Strokes the back end's current path with its line style, shaped by PenMatrix, painting the
// tile; Reach: how far (device pixels) the stroke reaches beyond the path.
bool StrokeWithTile(TGDIPRendering& BE, const TTile& Tile, const TPDFMatrix& PenMatrix, double Reach);

// Device pixels painted through a sampled or composed area at most; larger fills and strokes are
// painted through the tile as a brush.
inline constexpr int64_t kMaxComposedPixels = int64_t(1) << 25;

// The device pixels that Path, grown by Reach device pixels, and the clip share; empty when none.
gdip::Rect PaintedArea(TGDIPRendering& BE, const TGPGraphicsPath& Path, double Reach = 0);
// Adds Area (device pixels) to the back end's current path as a closed figure in page space.
void AddDeviceArea(TGDIPRendering& BE, const gdip::Rect& Area, const TPDFMatrix& WorldFromDevice);
// Strokes the back end's current path shaped by PenMatrix with Bitmap, whose pixels are the
// device pixels of Area.
void StrokeWithDeviceImage(TGDIPRendering& BE, gdip::Bitmap& Bitmap, const gdip::Rect& Area,
                           const TPDFMatrix& PenMatrix);

}  // namespace vx
