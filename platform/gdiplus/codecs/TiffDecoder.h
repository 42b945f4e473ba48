// TIFF decoding through libtiff, from a buffer in memory (first image only).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdiplus/codecs/CodecBuffers.h"
#include "platform/gdiplus/codecs/TiffMemory.h"

namespace vx::gdip::codecs {

struct TiffHeader {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bitsPerSample = 1;
  uint16_t samplesPerPixel = 1;
  uint16_t photometric = 0;  // 0 min-is-white, 1 min-is-black, ...
  uint16_t compression = 1;  // 2 CCITT RLE, 3 G3, 4 G4, ...
  uint16_t extraSamples = 0;  // alpha and other samples beyond the colour ones
  float dpiX = 0;            // 0 when the file gives none
  float dpiY = 0;

  // One bit a pixel, one sample: decoded as palette indexes.
  bool Bilevel() const { return bitsPerSample == 1 && samplesPerPixel == 1; }
};

class TiffDecoder {
 public:
  // `data` must outlive the decoder.
  TiffDecoder(const uint8_t* data, size_t size);

  CodecResult ReadHeader(TiffHeader& header);
  // Bilevel images: rows of ⌈width/8⌉ bytes, MSB first, the samples as stored (what a bit
  // means follows `photometric`). Rows past a decoding error are left as they are.
  CodecResult DecodeBilevel(uint8_t* scan0, ptrdiff_t stride);
  // Any image: B, G, R, A premultiplied, 4·width bytes a row.
  CodecResult DecodePremultipliedBGRA(uint8_t* scan0, ptrdiff_t stride);
  // The open file, for tags beyond the header (null when it could not be opened).
  TIFF* Tiff() const { return tiff_.get(); }

 private:
  TiffHandle tiff_;
  TiffHeader header_;
  bool ready_ = false;
};

}  // namespace vx::gdip::codecs
