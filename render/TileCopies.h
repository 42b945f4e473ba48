// A tiling cell on a turned or skewed lattice, drawn once on the device grid and copied to every
// lattice point at whole device pixels, as the cell's own edges stay crisp that way.
#pragma once

#include <cstdint>

#include "platform/gdiplus/GdiPlus.h"

namespace vx {

struct TTileCopies {
  // Copy (i, j) sits at device point Origin + i x Step1 + j x Step2, taken down to whole pixels;
  // the cell bitmap's top-left corner is (Left, Top) pixels from there.
  double OriginX = 0, OriginY = 0;
  int64_t Left = 0, Top = 0;
  double Step1X = 0, Step1Y = 0, Step2X = 0, Step2Y = 0;
};

// Copies visited per fill at most; more make ComposeCopies fail.
inline constexpr int64_t kMaxTileCopies = int64_t(1) << 22;

// Out's top-left Area.Width x Area.Height pixels become the device pixels of Area with every
// copy of Cell (premultiplied ARGB) composited over transparency. False when Out is smaller,
// the steps do not span the plane, a bitmap cannot be read or written, or too many copies.
bool ComposeCopies(gdip::Bitmap& Cell, const TTileCopies& Lattice, const gdip::Rect& Area, gdip::Bitmap& Out);

}  // namespace vx
