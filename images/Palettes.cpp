#include "images/Palettes.h"

#include <algorithm>

#include "images/ColorConversions.h"

namespace vx {
namespace {

using gdip::ARGB;
using gdip::Color;
using gdip::ColorPalette;

constexpr ARGB kOpaqueWhite = 0xFFFFFFFFu;
constexpr ARGB kTransparentWhite = 0x00FFFFFFu;

// Reads the palette, lets `change` edit it and sets it back.
template <typename F>
void ChangePalette(gdip::Bitmap* bitmap, F change) {
  if (bitmap == nullptr || !bitmap->IsValid()) return;
  ColorPalette pal;
  if (bitmap->GetPalette(&pal, bitmap->GetPaletteSize()) != gdip::Ok) return;
  change(pal);
  bitmap->SetPalette(&pal);
}

void SetColorPalette(gdip::Bitmap* bitmap, const AnsiString& palette, uint32_t count) {
  ChangePalette(bitmap, [&](ColorPalette& pal) {
    pal.Count = count;
    pal.Flags = gdip::PaletteFlagsHalftone;
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t rgb[3] = {0, 0, 0};
      for (uint32_t k = 0; k < 3; ++k)
        if (3 * i + k < palette.size()) rgb[k] = uint8_t(palette[3 * i + k]);
      pal.Entries[i] = Color::MakeARGB(255, rgb[0], rgb[1], rgb[2]);
    }
  });
}

}  // namespace

void SetBlackWhitePalette(gdip::Bitmap* Bitmap, bool Flag) {
  ChangePalette(Bitmap, [Flag](ColorPalette& pal) {
    pal.Count = std::max<uint32_t>(pal.Count, 2);
    pal.Entries[0] = Flag ? 0xFF000000u : kOpaqueWhite;
    pal.Entries[1] = Flag ? kOpaqueWhite : 0xFF000000u;
  });
}

void SetGrayPalette(gdip::Bitmap* Bitmap) {
  ChangePalette(Bitmap, [](ColorPalette& pal) {
    pal.Count = 256;
    pal.Flags = gdip::PaletteFlagsGrayScale;
    for (uint32_t i = 0; i < 256; ++i) pal.Entries[i] = Color::MakeARGB(255, uint8_t(i), uint8_t(i), uint8_t(i));
  });
}

void Set2ColorPalette(gdip::Bitmap* Bitmap, const AnsiString& Palette) { SetColorPalette(Bitmap, Palette, 2); }
void Set16ColorPalette(gdip::Bitmap* Bitmap, const AnsiString& Palette) { SetColorPalette(Bitmap, Palette, 16); }
void Set256ColorPalette(gdip::Bitmap* Bitmap, const AnsiString& Palette) { SetColorPalette(Bitmap, Palette, 256); }

void SetStencilPalette(gdip::Bitmap* Bitmap, const TARGBColorByte& FillColor) {
  const ARGB fill = ARGBColorByteToGdip(FillColor);
  ChangePalette(Bitmap, [fill](ColorPalette& pal) {
    const bool entry1White = pal.Count >= 2 && pal.Entries[1] == kOpaqueWhite;
    pal.Count = std::max<uint32_t>(pal.Count, 2);
    pal.Flags = gdip::PaletteFlagsHasAlpha;
    pal.Entries[0] = entry1White ? fill : kTransparentWhite;
    pal.Entries[1] = entry1White ? kTransparentWhite : fill;
  });
}

std::unique_ptr<gdip::Bitmap> Create8BppGrayBitmap(int32_t Width, int32_t Height) {
  auto bitmap = std::make_unique<gdip::Bitmap>(Width, Height, gdip::PixelFormat8bppIndexed);
  SetGrayPalette(bitmap.get());
  return bitmap;
}

void CMYKPaletteToRGBPalette(const AnsiString& Palette, bool Invert, AnsiString& Result) {
  const size_t n = Palette.size() / 4;
  Result.assign(3 * n, '\0');
  for (size_t i = 0; i < n; ++i) {
    uint8_t cmyk[4];
    for (int k = 0; k < 4; ++k) {
      const uint8_t b = uint8_t(Palette[4 * i + k]);
      cmyk[k] = Invert ? uint8_t(255 - b) : b;
    }
    uint8_t r, g, b;
    CMYKToRGB(cmyk[0], cmyk[1], cmyk[2], cmyk[3], r, g, b);
    Result[3 * i] = char(r);
    Result[3 * i + 1] = char(g);
    Result[3 * i + 2] = char(b);
  }
}

}  // namespace vx
