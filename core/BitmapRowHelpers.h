// Row sizes of packed samples and the PNG Paeth predictor (shared by the predictors and images).
#pragma once

#include <cstdint>
#include <cstdlib>

namespace vx {

// Bytes in one row of Width pixels of Colors samples: ceil(n * bits / 8) for 1, 2 and 4 bits,
// n for 8 and 2n for 16 bits (n = Width * Colors); any other depth gives Width.
// Computed in 64 bits so that file-given sizes cannot overflow.
inline int64_t GetBytesPerLine(int32_t Width, int32_t Colors, int32_t BitsPerComponent) {
  const int64_t n = int64_t(Width) * Colors;
  switch (BitsPerComponent) {
    case 1:
    case 2:
    case 4:
      return (n * BitsPerComponent + 7) / 8;
    case 8:
      return n;
    case 16:
      return 2 * n;
    default:
      return Width;
  }
}

// The PNG Paeth predictor: of Left, Above and UpperLeft the one nearest to
// Left + Above - UpperLeft, ties going to Left, then Above.
inline uint8_t PaethPredictor(uint8_t Left, uint8_t Above, uint8_t UpperLeft) {
  // Distances of p = Left + Above - UpperLeft to each, written so that the choice compiles
  // to conditional moves (the rows of real images make these branches unpredictable).
  const int pa = std::abs(int(Above) - UpperLeft);
  const int pb = std::abs(int(Left) - UpperLeft);
  const int pc = std::abs(int(Left) + Above - 2 * UpperLeft);
  const uint8_t aboveOrUpperLeft = pb <= pc ? Above : UpperLeft;
  return ((pa <= pb) & (pa <= pc)) ? Left : aboveOrUpperLeft;
}

}  // namespace vx
