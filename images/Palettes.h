// Palette setters for indexed bitmaps. Each reads the bitmap's palette, changes it and sets it
// back; entries are opaque unless said. A null or empty bitmap is left alone.
#pragma once

#include <cstdint>
#include <memory>

#include "core/uGlobals.h"
#include "platform/gdiplus/Bitmap.h"

namespace vx {

// Entry 0 black and entry 1 white when Flag is set, else white then black; flags unchanged.
void SetBlackWhitePalette(gdip::Bitmap* Bitmap, bool Flag);
// 256 entries, entry i the gray (i, i, i); flags grayscale.
void SetGrayPalette(gdip::Bitmap* Bitmap);
// 2, 16 or 256 entries from R, G, B triples; a shorter string counts as padded with zero bytes
// (missing entries are black); flags halftone.
void Set2ColorPalette(gdip::Bitmap* Bitmap, const AnsiString& Palette);
void Set16ColorPalette(gdip::Bitmap* Bitmap, const AnsiString& Palette);
void Set256ColorPalette(gdip::Bitmap* Bitmap, const AnsiString& Palette);
// Two entries: when entry 1 is not opaque white, entry 0 becomes transparent white and entry 1
// FillColor; otherwise entry 0 becomes FillColor and entry 1 transparent white. Flags has-alpha.
void SetStencilPalette(gdip::Bitmap* Bitmap, const TARGBColorByte& FillColor);

// A new 8 bpp indexed bitmap with the gray palette (a failed creation gives a bitmap without
// width, as the bitmap class does).
std::unique_ptr<gdip::Bitmap> Create8BppGrayBitmap(int32_t Width, int32_t Height);

// n = length div 4 entries of C, M, Y, K bytes (each byte 255 − byte when Invert) through
// CMYKToRGB; Result holds the n R, G, B triples ('' without an entry).
void CMYKPaletteToRGBPalette(const AnsiString& Palette, bool Invert, AnsiString& Result);

}  // namespace vx
