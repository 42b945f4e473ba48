// Small colour, byte-order and rectangle conversions shared by the image and colour code.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/Numbers.h"
#include "core/uGlobals.h"
#include "platform/Rect.h"
#include "platform/gdiplus/codecs/CmykPixels.h"

namespace vx {

// R = 255 − (C − C·K/255 + K), G and B likewise from M and Y; C·K/255 rounded to nearest.
inline void CMYKToRGB(uint8_t C, uint8_t M, uint8_t Y, uint8_t K, uint8_t& R, uint8_t& G, uint8_t& B) {
  gdip::CmykToRgb(C, M, Y, K, R, G, B);
}

// B0 is the lowest byte. With (Alpha, Red, Green, Blue) it builds a TARGBColorByte value.
inline uint32_t BytesToDWord(uint8_t B0, uint8_t B1, uint8_t B2, uint8_t B3) {
  return uint32_t(B0) | uint32_t(B1) << 8 | uint32_t(B2) << 16 | uint32_t(B3) << 24;
}

// The four bytes reversed: a TARGBColorByte value becomes a GDI+ colour.
inline uint32_t ReverseDWordBytes(uint32_t Value) { return __builtin_bswap32(Value); }

// The TARGBColorByte as a GDI+ colour (alpha in the top byte).
inline uint32_t ARGBColorByteToGdip(const TARGBColorByte& C) {
  return ReverseDWordBytes(BytesToDWord(C.Alpha, C.Red, C.Green, C.Blue));
}

// C, M, Y, K are the bytes of CMYK from the lowest up; R, G, B as CMYKToRGB gives them.
inline void CMYKToRGBBytes(uint32_t CMYK, uint8_t& R, uint8_t& G, uint8_t& B) {
  CMYKToRGB(uint8_t(CMYK), uint8_t(CMYK >> 8), uint8_t(CMYK >> 16), uint8_t(CMYK >> 24), R, G, B);
}

// The TARGBColorByte (255, R, G, B) of CMYKToRGB, read as a 32-bit value.
inline uint32_t CMYKToARGB(uint32_t CMYK) {
  uint8_t r, g, b;
  CMYKToRGBBytes(CMYK, r, g, b);
  return BytesToDWord(255, r, g, b);
}

// Clamped to 0..1; not a number gives 0.
inline float ClampUnit(float Value) {
  if (std::isnan(Value) || Value <= 0) return 0;
  return Value >= 1 ? 1.0f : Value;
}

// ClampUnit(Value) × 255 rounded to the nearest byte, halves to even (0.5 gives 128).
inline uint8_t FloatToByte(float Value) {
  return static_cast<uint8_t>(RoundToInt(double(ClampUnit(Value)) * 255.0));
}

inline TRectF RectToRectF(const TRect& R) {
  return TRectF{float(R.Left), float(R.Top), float(R.Right), float(R.Bottom)};
}

}  // namespace vx
