// CMYK to RGB, shared by the decoders and the image subsystem.
#pragma once

#include <cstdint>

namespace vx::gdip {

// c·k/255 rounded to the nearest integer (the operands are bytes, so there is never a half).
inline uint32_t MulDiv255(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

// R = 255 − (C − C·K/255 + K), G and B likewise from M and Y.
inline void CmykToRgb(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g,
                      uint8_t& b) {
  r = static_cast<uint8_t>(255 - (c - MulDiv255(c, k) + k));
  g = static_cast<uint8_t>(255 - (m - MulDiv255(m, k) + k));
  b = static_cast<uint8_t>(255 - (y - MulDiv255(y, k) + k));
}

}  // namespace vx::gdip
