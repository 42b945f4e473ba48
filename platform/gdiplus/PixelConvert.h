// Row conversions between the six pixel formats, through 32-bit colours.
#pragma once

#include <cstdint>

#include "platform/gdiplus/GdiPlusTypes.h"

namespace vx::gdip {

// Premultiplied form of a straight ARGB colour, and back (rounded to nearest). The product
// rounds as (t + (t >> 8)) >> 8 with t = v * a + 128, two channels at a time.
inline uint32_t Premultiply(ARGB c) {
  const uint32_t a = c >> 24;
  uint32_t rb = (c & 0x00FF00FFu) * a + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t g = ((c >> 8) & 0xFFu) * a + 0x80u;
  g = ((g + (g >> 8)) >> 8) & 0xFFu;
  return (a << 24) | rb | (g << 8);
}

inline ARGB Unpremultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  auto div = [a](uint32_t v) { uint32_t t = (v * 255 + a / 2) / a; return t > 255 ? 255u : t; };
  return (a << 24) | (div((p >> 16) & 0xFF) << 16) | (div((p >> 8) & 0xFF) << 8) | div(p & 0xFF);
}

// n pixels from pixel x of `row` in `format` as straight ARGB. Indexes past the palette read as
// opaque black.
void ReadArgbRow(const uint8_t* row, PixelFormat format, int32_t x, int32_t n,
                 const ColorPalette& palette, ARGB* out);
// The same, premultiplied (the layout of a cairo ARGB32 surface).
void ReadPremultipliedRow(const uint8_t* row, PixelFormat format, int32_t x, int32_t n,
                          const ColorPalette& palette, uint32_t* out);
// n straight ARGB pixels into `row` from pixel x. Indexed formats take the nearest palette entry.
void WriteArgbRow(uint8_t* row, PixelFormat format, int32_t x, int32_t n, const ColorPalette& palette,
                  const ARGB* in);

// Palette indexes of an indexed row, and back (indexes are masked to the format's depth).
void ReadIndexRow(const uint8_t* row, PixelFormat format, int32_t x, int32_t n, uint8_t* out);
void WriteIndexRow(uint8_t* row, PixelFormat format, int32_t x, int32_t n, const uint8_t* in);

// The entry nearest to `c` (squared distance over the four channels); 0 for an empty palette.
uint8_t NearestPaletteIndex(const ColorPalette& palette, ARGB c);

}  // namespace vx::gdip
