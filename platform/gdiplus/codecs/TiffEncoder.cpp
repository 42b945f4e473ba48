#include "platform/gdiplus/codecs/TiffEncoder.h"

#include <cstring>
#include <vector>

#include "platform/gdiplus/codecs/TiffMemory.h"

namespace vx::gdip::codecs {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

uint32_t Entry(const ImageView& image, uint32_t i) {
  return (image.palette != nullptr && i < image.paletteCount) ? image.palette[i] : kBlack;
}

// Photometric interpretation of a view; for indexed ones a colour map unless bilevel.
uint16_t PhotometricOf(const ImageView& image) {
  switch (image.format) {
    case ViewFormat::BGR24:
    case ViewFormat::BGRA32: return PHOTOMETRIC_RGB;
    case ViewFormat::Indexed1: {
      const uint32_t c0 = Entry(image, 0), c1 = Entry(image, 1);
      if (c0 == kBlack && c1 == kWhite) return PHOTOMETRIC_MINISBLACK;
      if (c0 == kWhite && c1 == kBlack) return PHOTOMETRIC_MINISWHITE;
      return PHOTOMETRIC_PALETTE;
    }
    default: return PHOTOMETRIC_PALETTE;
  }
}

bool SetTags(TIFF* tif, const ImageView& image, uint16_t photometric) {
  const int32_t bpp = BitsPerPixel(image.format);
  const uint16_t samples = bpp == 24 ? 3 : bpp == 32 ? 4 : 1;
  bool ok = TiffLib().TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width)) &&
            TiffLib().TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height)) &&
            TiffLib().TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bpp <= 8 ? bpp : 8)) &&
            TiffLib().TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples) &&
            TiffLib().TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric) &&
            TiffLib().TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TiffLib().TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
            TiffLib().TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
            TiffLib().TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TiffLib().TIFFDefaultStripSize(tif, 0));
  if (ok && samples == 4) {
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    ok = TiffLib().TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  if (ok && photometric == PHOTOMETRIC_PALETTE) {
    const uint32_t n = 1u << bpp;
    std::vector<uint16_t> r(n), g(n), b(n);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t c = Entry(image, i);
      r[i] = static_cast<uint16_t>(((c >> 16) & 0xFF) * 257);
      g[i] = static_cast<uint16_t>(((c >> 8) & 0xFF) * 257);
      b[i] = static_cast<uint16_t>((c & 0xFF) * 257);
    }
    ok = TiffLib().TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
  }
  if (ok && image.dpiX > 0 && image.dpiY > 0) {
    ok = TiffLib().TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
         TiffLib().TIFFSetField(tif, TIFFTAG_XRESOLUTION, image.dpiX) &&
         TiffLib().TIFFSetField(tif, TIFFTAG_YRESOLUTION, image.dpiY);
  }
  return ok;
}

// One row in TIFF sample order (R, G, B[, A]) or as stored for indexed views.
const uint8_t* RowOf(const ImageView& image, int32_t y, std::vector<uint8_t>& tmp) {
  const uint8_t* src = image.Row(y);
  if (image.format == ViewFormat::BGR24 || image.format == ViewFormat::BGRA32) {
    const int n = image.format == ViewFormat::BGR24 ? 3 : 4;
    uint8_t* d = tmp.data();
    for (int32_t x = 0; x < image.width; ++x, src += n, d += n) {
      d[0] = src[2];
      d[1] = src[1];
      d[2] = src[0];
      if (n == 4) d[3] = src[3];
    }
    return tmp.data();
  }
  const size_t packed = (static_cast<size_t>(image.width) * BitsPerPixel(image.format) + 7) / 8;
  std::memcpy(tmp.data(), src, packed);
  return tmp.data();
}

}  // namespace

CodecResult EncodeTiff(const ImageView& image, ByteSink& sink) {
  if (image.width <= 0 || image.height <= 0 || image.scan0 == nullptr)
    return CodecResult::Fail(CodecResult::BadData, "empty image");
  std::string file;
  {
    TiffHandle t = TiffHandle::OpenWrite(file);
    if (!t) return CodecResult::Fail(CodecResult::OutOfMemory, t.Error());
    if (!SetTags(t.get(), image, PhotometricOf(image)))
      return CodecResult::Fail(CodecResult::BadData, t.Error());
    std::vector<uint8_t> tmp(static_cast<size_t>(image.width) * 4 + 8);
    for (int32_t y = 0; y < image.height; ++y) {
      // libtiff may encode in place, so it always gets a copy of the row.
      void* row = const_cast<uint8_t*>(RowOf(image, y, tmp));
      if (TiffLib().TIFFWriteScanline(t.get(), row, static_cast<uint32_t>(y), 0) < 0)
        return CodecResult::Fail(CodecResult::WriteFailed, t.Error());
    }
    if (!t.Close()) return CodecResult::Fail(CodecResult::WriteFailed, t.Error());
  }
  if (!sink.Write(file.data(), file.size()))
    return CodecResult::Fail(CodecResult::WriteFailed, "write failed");
  return CodecResult::Success();
}

}  // namespace vx::gdip::codecs
