// One row of premultiplied B,G,R,A pixels as R,G,B bytes composed over white.
#pragma once

#include <cstdint>
#include <cstring>

namespace tool {

// The white that shows through (255 - alpha) added to each colour byte, each byte on its own
// (modulo 256, as bytes add).
inline uint32_t OverWhiteRgb(uint32_t bgra) {
  const uint32_t white = 255 - (bgra >> 24);
  const uint32_t rb = ((bgra & 0xFF00FFu) + white * 0x010001u) & 0xFF00FFu;
  const uint32_t g = ((bgra & 0xFF00u) + (white << 8)) & 0xFF00u;
  return (rb >> 16) | g | (rb & 0xFF) << 16;  // R | G << 8 | B << 16
}

inline void PremultipliedRowToRgb(const uint8_t* px, uint32_t n, uint8_t* out) {
  uint32_t x = 0;
  for (; x + 4 <= n; x += 4, px += 16, out += 12) {
    uint64_t both[2];
    std::memcpy(both, px, 16);
    if ((both[0] & both[1]) == ~uint64_t(0)) {  // four opaque white pixels, the most common case
      std::memset(out, 0xFF, 12);
      continue;
    }
    uint32_t p[4];
    std::memcpy(p, px, 16);
    const uint32_t t0 = OverWhiteRgb(p[0]), t1 = OverWhiteRgb(p[1]), t2 = OverWhiteRgb(p[2]),
                   t3 = OverWhiteRgb(p[3]);
    // Packed in registers: 24 bits a pixel, first pixel lowest.
    const uint64_t lo = uint64_t(t0) | uint64_t(t1) << 24 | uint64_t(t2) << 48;
    const uint32_t hi = t2 >> 16 | t3 << 8;
    std::memcpy(out, &lo, 8);
    std::memcpy(out + 8, &hi, 4);
  }
  for (; x < n; ++x, px += 4, out += 3) {
    uint32_t p;
    std::memcpy(&p, px, 4);
    const uint32_t t = OverWhiteRgb(p);
    out[0] = uint8_t(t);
    out[1] = uint8_t(t >> 8);
    out[2] = uint8_t(t >> 16);
  }
}

}  // namespace tool
