// Bitmap builders: PDF sample rows (packed, most significant bit first, rows on byte
// boundaries) and images decoded by the codecs into the bitmaps the image decoder draws.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/uGlobals.h"
#include "platform/gdiplus/Bitmap.h"

namespace vx {

// An image as a codec hands it over: rows of Width × Channels bytes one after the other; three
// channels in B, G, R order, four as the codec's raw channels.
struct TSingleImage {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Channels = 0;
  std::vector<uint8_t> Pixels;
};

// 24 bpp RGB from three samples a pixel (1, 2, 4 or 8 bits; the first is red).
void Build24BppImageFromPDFData(std::string_view Data, gdip::Bitmap* Bitmap, int32_t Width, int32_t Height,
                                int32_t BitsPerComponent);
// 4 bpp indexed, rows copied, with a 16-entry palette of R, G, B triples.
void Build8BppBitmapFromPDFData(std::string_view Data, const AnsiString& Palette, gdip::Bitmap* Bitmap,
                                int32_t Height, int32_t Width);
// 8 bpp indexed from 2- or 8-bit samples, with a 256-entry palette (UsePalette) or gray.
void Build8BppBitmapFromPDFData(std::string_view Data, const AnsiString& Palette, bool UsePalette,
                                int32_t BitsPerComponent, int32_t Height, int32_t Width, gdip::Bitmap* Bitmap);
// 1 bpp indexed, rows copied. Without a palette: white then black for PhotoMetric 0, the
// default black then white for 1.
void Build1BppBitmapFromPDFData(std::string_view Data, int64_t DataLength, const AnsiString& Palette, bool UsePalette,
                                gdip::Bitmap* Bitmap, int32_t PhotoMetric, int32_t Width, int32_t Height);
// A new bitmap for a decoded image: 4 channels give 32 bpp premultiplied ARGB (Mode 1 to 4:
// CMYK, inverted CMYK, and both with red and blue swapped; the result is opaque), 3 channels
// 24 bpp RGB, 1 channel 8 bpp gray. Other channel counts report and give nil.
std::unique_ptr<gdip::Bitmap> CreateGpBitmapFromSingleImage(const TSingleImage& Image, int32_t Mode);

}  // namespace vx
