#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "../../tools/vexlarion/PpmRows.h"

namespace {

// Premultiplied B,G,R,A pixels over white, byte by byte, each sum modulo 256.
std::vector<uint8_t> Reference(const std::vector<uint32_t>& px) {
  std::vector<uint8_t> out;
  for (uint32_t p : px) {
    const uint8_t white = uint8_t(255 - (p >> 24));
    for (int shift : {16, 8, 0}) out.push_back(uint8_t(((p >> shift) & 0xFF) + white));
  }
  return out;
}

TEST(PpmRows, EveryPixelIsComposedOverWhiteWhateverTheRowLength) {
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (uint32_t n : {0u, 1u, 3u, 4u, 5u, 8u, 13u, 64u, 1275u}) {
    SCOPED_TRACE(n);
    std::vector<uint32_t> px(n);
    for (uint32_t i = 0; i < n; ++i) {
      // Runs of opaque white, premultiplied colours, transparent and (invalid) over-bright pixels.
      const uint32_t kind = (i / 5) % 4;
      const uint32_t a = next() >> 24, r = next() >> 24;
      px[i] = kind == 0 ? 0xFFFFFFFFu : kind == 1 ? a << 24 | (r * a / 255) << 16 | (a / 2) << 8 | a / 3
              : kind == 2 ? 0u : next();
    }
    std::vector<uint8_t> out(size_t(n) * 3 + 1, 0xAB);
    tool::PremultipliedRowToRgb(reinterpret_cast<const uint8_t*>(px.data()), n, out.data());
    EXPECT_EQ(out.back(), 0xAB) << "wrote past the row";
    out.pop_back();
    EXPECT_EQ(out, Reference(px));
  }
}

}  // namespace
