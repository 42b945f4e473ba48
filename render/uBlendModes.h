// Blend modes of transparency groups: per-pixel routines on 8-bit RGB, the table of them by
// blend-mode number, the names, and the whole-area operations the group compositor uses.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vx {

using TBlendMode = uint16_t;

inline constexpr TBlendMode kBlendModeCount = 19;

// Backdrop (Rb, Gb, Bb) and source (Rs, Gs, Bs) into the blended colour; no alpha.
using TBlendFunction = void (*)(uint8_t Rb, uint8_t Gb, uint8_t Bb, uint8_t Rs, uint8_t Gs, uint8_t Bs, uint8_t& R,
                                uint8_t& G, uint8_t& B);

// Indexed by TBlendMode; slots 12 to 14 hold no mode and stay null.
extern const std::array<TBlendFunction, kBlendModeCount> BlendFunctions;

// The number of a PDF blend-mode name (exact, case-sensitive); anything else is reported as
// "Unknown Blend Mode " followed by the text and gives 0 (Normal).
TBlendMode BlendModeFromName(std::string_view Name);

uint8_t ClampByte(int32_t Value);
// Hue in sixths of the circle, from -1 up to 5; grey gives hue and saturation 0.
void RGBToHSL(uint8_t R, uint8_t G, uint8_t B, float& H, float& S, float& L);
void HSLToRGB(uint8_t& R, uint8_t& G, uint8_t& B, float H, float S, float L);

// One pixel weighted by a mask pixel: round(b + (X - b) * A), A = ((Mr + Mg + Mb) div 3) / 256.
void BlendPixelMasked(TBlendMode Mode, const uint8_t Backdrop[3], const uint8_t Source[3], const uint8_t Mask[3],
                      uint8_t Out[3]);

// A view of premultiplied 32-bit pixels (B, G, R, A in memory), all of one size.
struct TPixelPlane {
  uint8_t* Bits = nullptr;
  int64_t Stride = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  uint8_t* Row(int32_t Y) const { return Bits + Stride * Y; }
};

// The group compositor's operations. Source is the group as drawn on a transparent ground: its
// alpha is what it painted (coverage). Dest receives a layer that, drawn over the backdrop with
// source-over, gives the blend of Source over Backdrop weighted by the coverage and:
// - BlendBitmaps: the constant Alpha (0..255);
// - BlendBitmapsMasked: the mean of the mask pixel's three components.
// Where the backdrop is pure white or transparent, or null (a target that cannot be read back),
// nothing was painted: the source is taken unblended, still weighted.
void BlendBitmaps(TBlendMode Mode, int32_t Alpha, const TPixelPlane* Backdrop, const TPixelPlane& Source,
                  const TPixelPlane& Dest);
void BlendBitmapsMasked(TBlendMode Mode, const TPixelPlane* Backdrop, const TPixelPlane& Source,
                        const TPixelPlane& Mask, const TPixelPlane& Dest);
// Mask := white where Source painted fully, black where it painted nothing, grey between.
void BuildPaintMask(const TPixelPlane& Source, const TPixelPlane& Mask);
// Mask := Source drawn over the opaque Ground (R, G, B: a luminosity mask's backdrop colour).
void BuildLuminosityMask(const TPixelPlane& Source, const TPixelPlane& Mask, const uint8_t Ground[3]);

}  // namespace vx
