// JPEG 2000 (JP2 files and raw codestreams) through OpenJPEG, into 8-bit interleaved samples.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct TJpxImage {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Channels = 0;          // colour channels kept (alpha channels are dropped)
  std::string Samples;           // Width × Channels bytes a row, rows one after the other
  std::vector<uint8_t> Alpha;    // Width bytes a row when the codestream has an alpha channel
};

// False with Error set when the data cannot be decoded or declares more than MaxPixels pixels.
// Components are scaled to 8 bits, subsampled ones spread to the full size, and sYCC turned
// into RGB. With Indices, a JP2 palette is not applied: the samples are the palette indices.
bool DecodeJpx(std::string_view Data, int64_t MaxPixels, bool Indices, TJpxImage& Image, std::string& Error);

}  // namespace vx
