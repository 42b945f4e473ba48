// Colour components as bytes.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/Numbers.h"

namespace vx {

// The value clamped to 0..1 (NaN counts as 0), times 255, rounded half to even.
inline uint8_t FloatToByte(float Value) {
  if (std::isnan(Value) || Value <= 0) return 0;
  if (Value >= 1) return 255;
  return static_cast<uint8_t>(RoundToInt(double(Value) * 255.0));
}

}  // namespace vx
