// JPEG decoding through libjpeg-turbo, from a buffer in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gdiplus/codecs/CodecBuffers.h"

namespace vx::gdip::codecs {

enum class JpegColor : uint8_t { Gray, RGB, YCbCr, CMYK, YCCK, Other };

struct JpegHeader {
  int32_t width = 0;
  int32_t height = 0;
  int32_t components = 0;
  JpegColor color = JpegColor::Other;
  bool adobe = false;  // an Adobe marker: CMYK samples are stored inverted
  bool jfif = false;
  uint8_t densityUnit = 0;  // 0 aspect ratio only, 1 dots per inch, 2 dots per cm
  uint16_t densityX = 0;
  uint16_t densityY = 0;

  // Dots per inch from the JFIF density; 0 when the file gives none.
  float DpiX() const;
  float DpiY() const;
};

// Rows the decoder writes.
enum class JpegOutput : uint8_t {
  Gray8,   // one byte a pixel (not for CMYK data)
  BGR24,   // B, G, R; CMYK and YCCK data are converted, inverted first when `adobe`
  CMYK32,  // the four channels as stored (CMYK and YCCK data only)
};

class JpegDecoder {
 public:
  // `data` must outlive the decoder.
  JpegDecoder(const uint8_t* data, size_t size);
  ~JpegDecoder();
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  CodecResult ReadHeader(JpegHeader& header);
  // After ReadHeader: header.height rows of header.width pixels at scan0, stride apart.
  // Truncated or corrupt entropy data still gives rows (gray where data is missing).
  CodecResult Decode(JpegOutput output, uint8_t* scan0, ptrdiff_t stride);
  // After ReadHeader, before decoding: rows come at 1/denominator (1, 2, 4 or 8) of the image's
  // size, ceil(width / denominator) x ceil(height / denominator), from the DCT itself.
  void SetScale(int denominator);
  int32_t OutputWidth() const;
  int32_t OutputHeight() const;
  // Rows handed one by one to `sink` (row pixels, row index) instead of written into a buffer.
  using RowSink = void (*)(void* context, const uint8_t* row, int32_t y);
  CodecResult DecodeRows(JpegOutput output, RowSink sink, void* context);
  // Warnings libjpeg raised so far (corrupt or truncated data).
  int Warnings() const;

 private:
  struct State;
  CodecResult Run(JpegOutput output, uint8_t* scan0, ptrdiff_t stride, RowSink sink, void* context);
  std::unique_ptr<State> s_;
};

}  // namespace vx::gdip::codecs
