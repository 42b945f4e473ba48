// Painting a path with a tile repeated over the plane: pixel for pixel when the tile meets the
// device grid unscaled, otherwise through the area to paint sampled once in device pixels.
#pragma once

#include <memory>

#include "core/uPDFMatrix.h"
#include "render/GDIPTypes.h"

namespace vx {

class TGDIPRendering;

// One step of a tiling pattern's lattice, ready to repeat.
struct TTile {
  std::unique_ptr<gdip::Bitmap> Bitmap;  // premultiplied ARGB
  TPDFMatrix TileToWorld;                // tile pixels to page space
};

// False when M cannot be inverted.
bool InvertMatrix(const TPDFMatrix& M, TPDFMatrix& Result);

// Fills Path (page space, its own fill rule) of the back end with the tile. False when no brush
// could be made.
bool FillWithTile(TGDIPRendering& BE, const TTile& Tile, const TGPGraphicsPath& Path);

}  // namespace vx
