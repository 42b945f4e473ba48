#include "platform/gdiplus/codecs/TiffDecoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vx::gdip::codecs {
namespace {

float DpiOf(float value, uint16_t unit) {
  if (!(value > 0) || value > 1e6f) return 0;
  if (unit == RESUNIT_CENTIMETER) return value * 2.54f;
  if (unit == RESUNIT_INCH) return value;
  return 0;
}

CodecResult Failure(const TiffHandle& t, const char* fallback) {
  return CodecResult::Fail(CodecResult::BadData, t.Error().empty() ? fallback : t.Error());
}

}  // namespace

TiffDecoder::TiffDecoder(const uint8_t* data, size_t size)
    : tiff_(TiffHandle::OpenRead(data, size)) {}

CodecResult TiffDecoder::ReadHeader(TiffHeader& header) {
  if (!tiff_) return Failure(tiff_, "not a TIFF file");
  TIFF* tif = tiff_.get();
  uint32_t w = 0, h = 0;
  if (!TiffLib().TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TiffLib().TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) ||
      w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
    return Failure(tiff_, "TIFF without a size");
  TiffHeader t;
  t.width = static_cast<int32_t>(w);
  t.height = static_cast<int32_t>(h);
  TiffLib().TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &t.bitsPerSample);
  TiffLib().TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &t.samplesPerPixel);
  TiffLib().TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &t.compression);
  uint16_t* extraTypes = nullptr;
  TiffLib().TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &t.extraSamples, &extraTypes);
  if (!TiffLib().TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &t.photometric))
    t.photometric = PHOTOMETRIC_MINISWHITE;
  float rx = 0, ry = 0;
  uint16_t unit = RESUNIT_INCH;
  TiffLib().TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (TiffLib().TIFFGetField(tif, TIFFTAG_XRESOLUTION, &rx)) t.dpiX = DpiOf(rx, unit);
  if (TiffLib().TIFFGetField(tif, TIFFTAG_YRESOLUTION, &ry)) t.dpiY = DpiOf(ry, unit);
  header_ = t;
  header = t;
  ready_ = true;
  return CodecResult::Success();
}

CodecResult TiffDecoder::DecodeBilevel(uint8_t* scan0, ptrdiff_t stride) {
  if (!ready_ || !header_.Bilevel() || scan0 == nullptr)
    return CodecResult::Fail(CodecResult::Unsupported, "not a bilevel TIFF");
  TIFF* tif = tiff_.get();
  const tmsize_t lineSize = TiffLib().TIFFScanlineSize(tif);
  const size_t rowBytes = (static_cast<size_t>(header_.width) + 7) / 8;
  if (lineSize <= 0) return Failure(tiff_, "bad TIFF scanline size");
  // libtiff writes a whole scanline; go through a row of its size when the stride is smaller.
  const bool direct = static_cast<size_t>(lineSize) <= static_cast<size_t>(stride);
  std::vector<uint8_t> line(direct ? 0 : static_cast<size_t>(lineSize));
  for (int32_t y = 0; y < header_.height; ++y) {
    uint8_t* dst = scan0 + stride * y;
    uint8_t* buf = direct ? dst : line.data();
    if (TiffLib().TIFFReadScanline(tif, buf, static_cast<uint32_t>(y), 0) < 0) {
      if (y == 0) return Failure(tiff_, "TIFF data could not be decoded");
      break;  // keep the rows decoded so far
    }
    if (!direct) std::memcpy(dst, buf, std::min(rowBytes, static_cast<size_t>(lineSize)));
  }
  return CodecResult::Success();
}

CodecResult TiffDecoder::DecodePremultipliedBGRA(uint8_t* scan0, ptrdiff_t stride) {
  if (!ready_ || scan0 == nullptr || stride != static_cast<ptrdiff_t>(header_.width) * 4)
    return CodecResult::Fail(CodecResult::Unsupported, "TIFF decoder not ready");
  TIFF* tif = tiff_.get();
  char why[1024] = {0};
  if (!TiffLib().TIFFRGBAImageOK(tif, why))
    return CodecResult::Fail(CodecResult::Unsupported, why[0] ? why : "unsupported TIFF");
  auto* raster = reinterpret_cast<uint32_t*>(scan0);
  if (!TiffLib().TIFFReadRGBAImageOriented(tif, static_cast<uint32_t>(header_.width),
                                 static_cast<uint32_t>(header_.height), raster,
                                 ORIENTATION_TOPLEFT, 0))
    return Failure(tiff_, "TIFF data could not be decoded");
  // libtiff packs R in the lowest byte; the bitmap wants B, G, R, A in memory.
  const size_t n = static_cast<size_t>(header_.width) * static_cast<size_t>(header_.height);
  for (size_t i = 0; i < n; ++i) {
    uint8_t* p = scan0 + 4 * i;
    const uint8_t r = p[0];
    p[0] = p[2];
    p[2] = r;
  }
  return CodecResult::Success();
}

}  // namespace vx::gdip::codecs
