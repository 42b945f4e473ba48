// Byte conversions of colour values used by the colour objects.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/Numbers.h"
#include "core/uGlobals.h"
#include "platform/gdiplus/codecs/CmykPixels.h"

namespace vx::colorbytes {

// Clamped to 0..1; not a number gives 0.
inline float ClampUnit(float Value) {
  if (!(Value > 0)) return 0;
  return Value >= 1 ? 1.0f : Value;
}

// ClampUnit(Value) × 255, rounded to the nearest byte (halves to even).
inline uint8_t FloatToByte(float Value) {
  return static_cast<uint8_t>(RoundToInt(double(ClampUnit(Value)) * 255.0));
}

inline TARGBColorByte OpaqueRGB(uint8_t Red, uint8_t Green, uint8_t Blue) {
  return TARGBColorByte{255, Red, Green, Blue};
}

// CMYK bytes as an opaque colour.
inline TARGBColorByte CMYKToColor(uint8_t C, uint8_t M, uint8_t Y, uint8_t K) {
  TARGBColorByte c{255, 0, 0, 0};
  gdip::CmykToRgb(C, M, Y, K, c.Red, c.Green, c.Blue);
  return c;
}

}  // namespace vx::colorbytes
