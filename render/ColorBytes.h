// Opaque colours from bytes, for the colour objects (the byte conversions are the image code's).
#pragma once

#include <cstdint>

#include "core/uGlobals.h"
#include "images/ColorConversions.h"

namespace vx {

inline TARGBColorByte OpaqueRGB(uint8_t Red, uint8_t Green, uint8_t Blue) {
  return TARGBColorByte{255, Red, Green, Blue};
}

// CMYK bytes as an opaque colour.
inline TARGBColorByte CMYKToColor(uint8_t C, uint8_t M, uint8_t Y, uint8_t K) {
  TARGBColorByte c{255, 0, 0, 0};
  CMYKToRGB(C, M, Y, K, c.Red, c.Green, c.Blue);
  return c;
}

// The names under which the colour code first had these helpers.
namespace colorbytes {
using vx::ClampUnit;
using vx::CMYKToColor;
using vx::FloatToByte;
using vx::OpaqueRGB;
}  // namespace colorbytes

}  // namespace vx
