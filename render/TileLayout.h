// How one tile of a tiling pattern is laid out in pixels: one step of the lattice at about the
// device resolution, within a pixel budget, and the copies of the cell that reach into it.
#pragma once

#include <cstdint>

#include "core/uGlobals.h"
#include "core/uPDFMatrix.h"
#include "render/TileCopies.h"

namespace vx {

struct TTileLayout {
  int32_t Width = 0, Height = 0;  // pixels
  // Tile pixels to pattern space: the tile covers the step rectangle at the box's lower corner.
  TPDFMatrix TileToPattern;
  // The copies of the cell, at multiples of the steps, whose boxes reach into the tile: indices
  // FirstX .. 0 and FirstY .. 0.
  int32_t FirstX = 0, FirstY = 0;
  bool Reduced = false;  // the device resolution would have exceeded the budget
  // Small tiles are drawn this many times larger in each direction and then averaged down, so
  // that lines thinner than a pixel keep their weight.
  int32_t Oversample = 1;
};

class TTileLayoutMaker {
 public:
  // Tile pixels at most.
  static constexpr int64_t PixelBudget = int64_t(1) << 24;
  // Pixels of a tile side at most, and cell copies per direction at most.
  static constexpr int32_t MaxSide = 16384;
  static constexpr int32_t MaxCopies = 8;
  // Oversampling: 4 for tiles up to this side, 2 up to twice it.
  static constexpr int32_t SmallSide = 64;

  // False when a step is 0 or not finite, the box is empty or the matrix collapses the cell.
  // Budget: the tile pixels allowed (a cell inside a cell gets less).
  static bool Make(float XStep, float YStep, const TRectF& BBox, const TPDFMatrix& PatternToDevice,
                   TTileLayout& Layout, int64_t Budget = PixelBudget);
  // A lattice turned or skewed on the device: one copy of the cell's box on the device grid
  // (TileToPattern, no further copies) and where its copies go. False on the device's axes, for
  // boxes larger than a step, cells under MinCopyArea device pixels, and boxes over the budget or
  // whose device bounds cover more than MaxOverlap cells.
  static bool MakeCopies(float XStep, float YStep, const TRectF& BBox, const TPDFMatrix& PatternToDevice,
                         TTileLayout& Layout, TTileCopies& Copies, int64_t Budget = PixelBudget);
  static constexpr double MinCopyArea = 16;
  static constexpr double MaxOverlap = 16;
};

}  // namespace vx
