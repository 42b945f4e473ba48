// Independent encoders and decoders for codec tests: libpng, libjpeg and libtiff called
// directly, so the library's own codecs are checked against them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

struct RefImage {
  int width = 0;
  int height = 0;
  int channels = 0;              // samples a pixel in `pixels`
  std::vector<uint8_t> pixels;  // top-down, tightly packed
  float dpiX = 0, dpiY = 0;
  std::string error;            // non-empty when decoding failed
  uint8_t At(int x, int y, int c) const { return pixels[(size_t(y) * width + x) * channels + c]; }
};

// PNG → RGBA 8-bit (libpng's simplified reader).
RefImage ReadPngReference(const std::string& file);

// JPEG → gray (1 channel) or RGB (3), as libjpeg decodes it by default; CMYK stays 4 channels.
RefImage ReadJpegReference(const std::string& file);

// TIFF → RGBA through TIFFReadRGBAImage on a temporary file.
RefImage ReadTiffReference(const std::string& file);

// Colour spaces of JPEG inputs made for decoder tests.
enum class RefJpegKind { Gray, RGB, CMYK, YCCK };

// A JPEG of `pixels` (gray: 1, RGB: 3, CMYK/YCCK: 4 samples a pixel, stored as given).
// Density unit and values go into the JFIF marker (gray and RGB only).
std::string MakeJpegReference(RefJpegKind kind, int width, int height,
                              const std::vector<uint8_t>& pixels, int quality = 100,
                              int densityUnit = 0, int densityX = 1, int densityY = 1);

// A one-strip bilevel TIFF (1 bit, MSB first) compressed with `compression`
// (COMPRESSION_CCITTFAX3 or COMPRESSION_CCITTFAX4), min-is-white.
std::string MakeBilevelTiffReference(int width, int height, const std::vector<uint8_t>& rows,
                                     int compression, float dpi = 0);

// Rows of a bilevel test pattern, ⌈w/8⌉ bytes a row, MSB first; `seed` varies the pattern.
std::vector<uint8_t> BilevelPattern(int width, int height, int seed = 0);
// Bit x of row y in rows `rowBytes` apart.
inline int BitAt(const uint8_t* rows, size_t rowBytes, int x, int y) {
  return (rows[size_t(y) * rowBytes + size_t(x) / 8] >> (7 - x % 8)) & 1;
}

// The raw (still compressed) strip 0 of a TIFF file.
std::string RawStripReference(const std::string& file);

}  // namespace vx::test
