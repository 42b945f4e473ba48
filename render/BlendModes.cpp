// The blend routines and their names. The integer forms are the library's own: Overlay,
// HardLight and Exclusion divide by 127, ColorDodge and ColorBurn scale by 256.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/uGlobals.h"
#include "render/uBlendModes.h"

namespace vx {
namespace {

using TComponentBlend = int32_t (*)(int32_t b, int32_t s);

int32_t Normal(int32_t, int32_t s) { return s; }
int32_t Multiply(int32_t b, int32_t s) { return b * s / 255; }
int32_t Screen(int32_t b, int32_t s) { return 255 - (255 - b) * (255 - s) / 255; }
int32_t Overlay(int32_t b, int32_t s) { return b < 128 ? b * s / 127 : 255 - (255 - b) * (255 - s) / 127; }
int32_t HardLight(int32_t b, int32_t s) { return s < 128 ? b * s / 127 : 255 - (255 - s) * (255 - b) / 127; }
int32_t Darken(int32_t b, int32_t s) { return std::min(b, s); }
int32_t Lighten(int32_t b, int32_t s) { return std::max(b, s); }
int32_t ColorDodge(int32_t b, int32_t s) { return s == 255 ? 255 : std::min(255, b * 256 / (255 - s)); }
int32_t ColorBurn(int32_t b, int32_t s) { return s == 0 ? 0 : std::max(0, 255 - (255 - b) * 256 / s); }
int32_t SoftLight(int32_t b, int32_t s) {
  const int32_t m = Multiply(b, s), t = Screen(b, s);
  // t >= m, so the dividend is never negative.
  return m + (t - m) * b / 255;
}
int32_t Difference(int32_t b, int32_t s) { return std::abs(b - s); }
int32_t Exclusion(int32_t b, int32_t s) { return ClampByte(b + s - b * s / 127); }

template <TComponentBlend F>
void Separable(uint8_t Rb, uint8_t Gb, uint8_t Bb, uint8_t Rs, uint8_t Gs, uint8_t Bs, uint8_t& R, uint8_t& G,
               uint8_t& B) {
  R = ClampByte(F(Rb, Rs));
  G = ClampByte(F(Gb, Gs));
  B = ClampByte(F(Bb, Bs));
}

enum class THslPick { Hue, Saturation, Color, Luminosity };

template <THslPick P>
void NonSeparable(uint8_t Rb, uint8_t Gb, uint8_t Bb, uint8_t Rs, uint8_t Gs, uint8_t Bs, uint8_t& R, uint8_t& G,
                  uint8_t& B) {
  float hb, sb, lb, hs, ss, ls;
  RGBToHSL(Rb, Gb, Bb, hb, sb, lb);
  RGBToHSL(Rs, Gs, Bs, hs, ss, ls);
  switch (P) {
    case THslPick::Hue: HSLToRGB(R, G, B, hs, sb, lb); break;
    case THslPick::Saturation: HSLToRGB(R, G, B, hb, ss, lb); break;
    case THslPick::Color: HSLToRGB(R, G, B, hs, ss, lb); break;
    case THslPick::Luminosity: HSLToRGB(R, G, B, hb, sb, ls); break;
  }
}

constexpr std::string_view kNames[kBlendModeCount] = {
    "Normal",     "Multiply",  "Screen", "Overlay", "Darken", "Lighten", "ColorDodge",
    "ColorBurn",  "HardLight", "SoftLight", "Difference", "Exclusion", "", "", "",
    "Hue",        "Saturation", "Color", "Luminosity"};

uint8_t ToByte(float V) { return ClampByte(int32_t(std::lround(V * 255.0f))); }

}  // namespace

const std::array<TBlendFunction, kBlendModeCount> BlendFunctions = {
    &Separable<Normal>,     &Separable<Multiply>,   &Separable<Screen>,     &Separable<Overlay>,
    &Separable<Darken>,     &Separable<Lighten>,    &Separable<ColorDodge>, &Separable<ColorBurn>,
    &Separable<HardLight>,  &Separable<SoftLight>,  &Separable<Difference>, &Separable<Exclusion>,
    nullptr,                nullptr,                nullptr,                &NonSeparable<THslPick::Hue>,
    &NonSeparable<THslPick::Saturation>, &NonSeparable<THslPick::Color>, &NonSeparable<THslPick::Luminosity>};

TBlendMode BlendModeFromName(std::string_view Name) {
  for (TBlendMode i = 0; i < kBlendModeCount; ++i)
    if (!kNames[i].empty() && kNames[i] == Name) return i;
  ShowError("Unknown Blend Mode " + std::string(Name));
  return 0;
}

uint8_t ClampByte(int32_t Value) { return uint8_t(std::clamp(Value, 0, 255)); }

void RGBToHSL(uint8_t R, uint8_t G, uint8_t B, float& H, float& S, float& L) {
  const float r = R / 255.0f, g = G / 255.0f, b = B / 255.0f;
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  L = (mx + mn) / 2;
  H = 0;
  S = 0;
  if (mx == mn) return;
  S = L <= 0.5f ? (mx - mn) / (mx + mn) : (mx - mn) / (2 - mx - mn);
  const float d = mx - mn;
  if (r == mx)
    H = (g - b) / d;
  else if (g == mx)
    H = (b - r) / d + 2;
  else
    H = (r - g) / d + 4;
}

void HSLToRGB(uint8_t& R, uint8_t& G, uint8_t& B, float H, float S, float L) {
  float r, g, b;
  if (S == 0) {
    r = g = b = L;
  } else {
    const float t2 = L <= 0.5f ? L * (1 + S) : L + S - L * S;
    const float t1 = 2 * L - t2;
    const float d = t2 - t1;
    if (H < 1) {
      r = t2;
      if (H < 0) {
        g = t1;
        b = t1 - d * H;
      } else {
        b = t1;
        g = t1 + d * H;
      }
    } else if (H < 3) {
      g = t2;
      if (H < 2) {
        b = t1;
        r = t1 - d * (H - 2);
      } else {
        r = t1;
        b = t1 + d * (H - 2);
      }
    } else {
      b = t2;
      if (H < 4) {
        r = t1;
        g = t1 - d * (H - 4);
      } else {
        g = t1;
        r = t1 + d * (H - 4);
      }
    }
  }
  R = ToByte(r);
  G = ToByte(g);
  B = ToByte(b);
}

void BlendPixelMasked(TBlendMode Mode, const uint8_t Backdrop[3], const uint8_t Source[3], const uint8_t Mask[3],
                      uint8_t Out[3]) {
  uint8_t x[3];
  BlendFunctions[Mode](Backdrop[0], Backdrop[1], Backdrop[2], Source[0], Source[1], Source[2], x[0], x[1], x[2]);
  const float a = float((Mask[0] + Mask[1] + Mask[2]) / 3) / 256.0f;
  for (int i = 0; i < 3; ++i) Out[i] = ClampByte(int32_t(std::lround(Backdrop[i] + (x[i] - Backdrop[i]) * a)));
}

}  // namespace vx
