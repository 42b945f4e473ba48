#include "platform/CodecReference.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vx::test {
namespace {

struct TempFile {
  std::string path;
  TempFile() {
    char name[] = "/tmp/vx-codec-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path = name;
  }
  ~TempFile() { std::remove(path.c_str()); }
  void Write(const std::string& bytes) const {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  std::string Read() const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

struct JpegErr {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char msg[JMSG_LENGTH_MAX];
};

void JpegErrExit(j_common_ptr c) {
  auto* e = reinterpret_cast<JpegErr*>(c->err);
  (*c->err->format_message)(c, e->msg);
  longjmp(e->jump, 1);
}

void TiffSilent(const char*, const char*, va_list) {}

}  // namespace

RefImage ReadPngReference(const std::string& file) {
  RefImage r;
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, file.data(), file.size())) {
    r.error = img.message;
    return r;
  }
  img.format = PNG_FORMAT_RGBA;
  r.width = int(img.width);
  r.height = int(img.height);
  r.channels = 4;
  r.pixels.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, r.pixels.data(), 0, nullptr)) r.error = img.message;
  png_image_free(&img);
  return r;
}

RefImage ReadJpegReference(const std::string& file) {
  RefImage r;
  jpeg_decompress_struct info;
  JpegErr err;
  info.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrExit;
  jpeg_create_decompress(&info);
  if (setjmp(err.jump)) {
    r.error = err.msg;
    jpeg_destroy_decompress(&info);
    return r;
  }
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), file.size());
  jpeg_read_header(&info, TRUE);
  if (info.saw_JFIF_marker && info.density_unit == 1) {
    r.dpiX = info.X_density;
    r.dpiY = info.Y_density;
  }
  jpeg_start_decompress(&info);
  r.width = int(info.output_width);
  r.height = int(info.output_height);
  r.channels = info.output_components;
  r.pixels.resize(size_t(r.width) * r.height * r.channels);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = r.pixels.data() + size_t(info.output_scanline) * r.width * r.channels;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return r;
}

RefImage ReadTiffReference(const std::string& file) {
  RefImage r;
  TempFile tmp;
  tmp.Write(file);
  TIFFSetErrorHandler(TiffSilent);
  TIFFSetWarningHandler(TiffSilent);
  TIFF* tif = TIFFOpen(tmp.path.c_str(), "r");
  if (!tif) {
    r.error = "TIFFOpen failed";
    return r;
  }
  uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  float rx = 0, ry = 0;
  if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &rx)) r.dpiX = rx;
  if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &ry)) r.dpiY = ry;
  std::vector<uint32_t> raster(size_t(w) * h);
  if (!TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
    r.error = "TIFFReadRGBAImage failed";
  } else {
    r.width = int(w);
    r.height = int(h);
    r.channels = 4;
    r.pixels.resize(raster.size() * 4);
    for (size_t i = 0; i < raster.size(); ++i) {
      r.pixels[4 * i + 0] = uint8_t(TIFFGetR(raster[i]));
      r.pixels[4 * i + 1] = uint8_t(TIFFGetG(raster[i]));
      r.pixels[4 * i + 2] = uint8_t(TIFFGetB(raster[i]));
      r.pixels[4 * i + 3] = uint8_t(TIFFGetA(raster[i]));
    }
  }
  TIFFClose(tif);
  return r;
}

std::string MakeJpegReference(RefJpegKind kind, int width, int height,
                              const std::vector<uint8_t>& pixels, int quality, int densityUnit,
                              int densityX, int densityY) {
  jpeg_compress_struct info;
  JpegErr err;
  info.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrExit;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_create_compress(&info);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    std::free(out);
    return {};
  }
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  const int comps = kind == RefJpegKind::Gray ? 1 : kind == RefJpegKind::RGB ? 3 : 4;
  info.input_components = comps;
  info.in_color_space = comps == 1 ? JCS_GRAYSCALE : comps == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&info);
  if (kind == RefJpegKind::CMYK) jpeg_set_colorspace(&info, JCS_CMYK);
  if (kind == RefJpegKind::YCCK) jpeg_set_colorspace(&info, JCS_YCCK);
  jpeg_set_quality(&info, quality, TRUE);
  // Full-resolution chroma, so flat test colours survive exactly.
  for (int c = 0; c < info.num_components; ++c)
    info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  info.density_unit = UINT8(densityUnit);
  info.X_density = UINT16(densityX);
  info.Y_density = UINT16(densityY);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data()) + size_t(info.next_scanline) * width * comps;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<char*>(out), size);
  std::free(out);
  return bytes;
}

std::string MakeBilevelTiffReference(int width, int height, const std::vector<uint8_t>& rows,
                                     int compression, float dpi) {
  TempFile tmp;
  TIFFSetErrorHandler(TiffSilent);
  TIFFSetWarningHandler(TiffSilent);
  TIFF* tif = TIFFOpen(tmp.path.c_str(), "w");
  if (!tif) return {};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
  if (dpi > 0) {
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, dpi);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, dpi);
  }
  const size_t rowBytes = (size_t(width) + 7) / 8;
  std::vector<uint8_t> row(rowBytes);
  for (int y = 0; y < height; ++y) {
    std::memcpy(row.data(), rows.data() + y * rowBytes, rowBytes);
    TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
  }
  TIFFClose(tif);
  return tmp.Read();
}

std::vector<uint8_t> BilevelPattern(int width, int height, int seed) {
  const size_t rb = (size_t(width) + 7) / 8;
  std::vector<uint8_t> rows(rb * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((x / 3 + y + seed) % 4 == 0 || x == y) rows[y * rb + x / 8] |= uint8_t(0x80 >> (x % 8));
  return rows;
}

std::string RawStripReference(const std::string& file) {
  TempFile tmp;
  tmp.Write(file);
  TIFF* tif = TIFFOpen(tmp.path.c_str(), "r");
  if (!tif) return {};
  std::string raw;
  const tmsize_t n = TIFFRawStripSize(tif, 0);
  if (n > 0) {
    raw.resize(size_t(n));
    if (TIFFReadRawStrip(tif, 0, raw.data(), n) != n) raw.clear();
  }
  TIFFClose(tif);
  return raw;
}

}  // namespace vx::test
