// The group compositor's area operations over premultiplied 32-bit pixels.
#include <algorithm>

#include "render/uBlendModes.h"

namespace vx {
namespace {

inline uint8_t Scale(int32_t V, int32_t A) { return uint8_t((V * A + 127) / 255); }

// Premultiplied B, G, R, A into straight R, G, B.
inline void Straight(const uint8_t* P, uint8_t C[3]) {
  const int32_t a = P[3];
  if (a == 255) {
    C[0] = P[2];
    C[1] = P[1];
    C[2] = P[0];
    return;
  }
  for (int i = 0; i < 3; ++i) C[i] = uint8_t(std::min(255, (P[2 - i] * 255 + a / 2) / a));
}

// Writes the layer of every pixel; WeightOf(x, y, coverage) gives its alpha (0..255).
template <class TWeight>
void Compose(TBlendMode Mode, const TPixelPlane* Backdrop, const TPixelPlane& Source, const TPixelPlane& Dest,
             TWeight WeightOf) {
  const TBlendFunction blend = Mode < kBlendModeCount ? BlendFunctions[Mode] : nullptr;
  const int32_t w = std::min(Source.Width, Dest.Width), h = std::min(Source.Height, Dest.Height);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = Source.Row(y);
    const uint8_t* b = Backdrop ? Backdrop->Row(y) : nullptr;
    uint8_t* d = Dest.Row(y);
    for (int32_t x = 0; x < w; ++x, s += 4, d += 4, b = b ? b + 4 : nullptr) {
      const int32_t wa = s[3] == 0 ? 0 : WeightOf(x, y, s[3]);
      if (wa <= 0) {
        d[0] = d[1] = d[2] = d[3] = 0;
        continue;
      }
      uint8_t sc[3], out[3];
      Straight(s, sc);
      std::copy(sc, sc + 3, out);
      // Nothing to blend with where the backdrop is unpainted: pure white, transparent or unknown.
      if (Mode != 0 && blend && b && b[3] > 0 && !(b[0] == 255 && b[1] == 255 && b[2] == 255)) {
        const int32_t ba = b[3];
        uint8_t bc[3];
        Straight(b, bc);
        blend(bc[0], bc[1], bc[2], sc[0], sc[1], sc[2], out[0], out[1], out[2]);
        // Where the backdrop is partly transparent the source shows through the blend.
        if (ba < 255)
          for (int i = 0; i < 3; ++i) out[i] = uint8_t(sc[i] + (out[i] - sc[i]) * ba / 255);
      }
      d[0] = Scale(out[2], wa);
      d[1] = Scale(out[1], wa);
      d[2] = Scale(out[0], wa);
      d[3] = uint8_t(wa);
    }
  }
}

// Mask := an opaque grey of each Source pixel.
template <class TMap>
void MapPixels(const TPixelPlane& Source, const TPixelPlane& Mask, TMap Map) {
  const int32_t w = std::min(Source.Width, Mask.Width), h = std::min(Source.Height, Mask.Height);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = Source.Row(y);
    uint8_t* m = Mask.Row(y);
    for (int32_t x = 0; x < w; ++x, s += 4, m += 4) {
      Map(s, m);
      m[3] = 255;
    }
  }
}

}  // namespace

void BlendBitmaps(TBlendMode Mode, int32_t Alpha, const TPixelPlane* Backdrop, const TPixelPlane& Source,
                  const TPixelPlane& Dest) {
  const int32_t alpha = std::clamp(Alpha, 0, 255);
  Compose(Mode, Backdrop, Source, Dest, [alpha](int32_t, int32_t, int32_t Coverage) { return Scale(alpha, Coverage); });
}

void BlendBitmapsMasked(TBlendMode Mode, const TPixelPlane* Backdrop, const TPixelPlane& Source,
                        const TPixelPlane& Mask, const TPixelPlane& Dest) {
  Compose(Mode, Backdrop, Source, Dest, [&Mask](int32_t X, int32_t Y, int32_t Coverage) -> int32_t {
    if (X >= Mask.Width || Y >= Mask.Height) return 0;
    const uint8_t* m = Mask.Row(Y) + 4 * int64_t(X);
    return Scale((m[0] + m[1] + m[2]) / 3, Coverage);
  });
}

void BuildPaintMask(const TPixelPlane& Source, const TPixelPlane& Mask) {
  MapPixels(Source, Mask, [](const uint8_t* S, uint8_t* M) { M[0] = M[1] = M[2] = S[3]; });
}

void BuildLuminosityMask(const TPixelPlane& Source, const TPixelPlane& Mask, const uint8_t Ground[3]) {
  // Ground is R, G, B; the pixels are B, G, R.
  MapPixels(Source, Mask, [Ground](const uint8_t* S, uint8_t* M) {
    for (int i = 0; i < 3; ++i) M[i] = uint8_t(std::min(255, S[i] + Scale(Ground[2 - i], 255 - S[3])));
  });
}

}  // namespace vx
