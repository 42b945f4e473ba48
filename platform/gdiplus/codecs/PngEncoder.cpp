#include "platform/gdiplus/codecs/PngEncoder.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/SharedLibrary.h"

namespace vx::gdip::codecs {
namespace {

#define VX_PNG_FUNCTIONS(X)                                                                     \
  X(png_create_info_struct) X(png_create_write_struct) X(png_destroy_write_struct) X(png_error)    \
  X(png_get_error_ptr) X(png_get_io_ptr) X(png_longjmp) X(png_set_IHDR) X(png_set_PLTE)            \
  X(png_set_bgr) X(png_set_longjmp_fn) X(png_set_pHYs) X(png_set_tRNS) X(png_set_write_fn)         \
  X(png_write_end) X(png_write_info) X(png_write_row)

struct TPngFunctions {
  VX_PNG_FUNCTIONS(VX_FUNCTION_MEMBER)
};
// libpng, opened by the first PNG written.
VX_FUNCTION_TABLE_LOADER(PngFunctions, TPngFunctions, VX_PNG_FUNCTIONS, VX_PNG_SONAME)
const TPngFunctions& PngLib() { return *PngFunctions(); }

struct PngContext {
  ByteSink* sink;
  bool writeFailed;
  char message[200];
};

void OnError(png_structp png, png_const_charp msg) {
  auto* ctx = static_cast<PngContext*>(PngLib().png_get_error_ptr(png));
  std::snprintf(ctx->message, sizeof ctx->message, "%s", msg ? msg : "libpng error");
  PngLib().png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, size_t size) {
  auto* ctx = static_cast<PngContext*>(PngLib().png_get_io_ptr(png));
  if (!ctx->sink->Write(data, size)) {
    ctx->writeFailed = true;
    PngLib().png_error(png, "write failed");
  }
}

void OnFlush(png_structp) {}

uint32_t PixelsPerMeter(float dpi) {
  if (!(dpi > 0) || dpi > 1e6f) return 0;
  return static_cast<uint32_t>(std::lround(dpi / 0.0254));
}

// Everything between setjmp and the end lives in plain C objects, so a longjmp skips no
// destructor.
bool WritePng(png_structp png, png_infop info, const ImageView& image, PngContext& ctx) {
  if (setjmp(*PngLib().png_set_longjmp_fn(png, std::longjmp, sizeof(jmp_buf)))) return false;
  PngLib().png_set_write_fn(png, &ctx, OnWrite, OnFlush);

  const int32_t bpp = BitsPerPixel(image.format);
  png_color plte[256];
  png_byte trns[256];
  int colorType = PNG_COLOR_TYPE_RGB;
  int depth = 8;
  if (bpp <= 8) {
    colorType = PNG_COLOR_TYPE_PALETTE;
    depth = bpp;
  } else if (bpp == 32) {
    colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  }
  PngLib().png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), depth, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    // Every index the depth can hold gets an entry, so no row refers past the palette.
    const int n = 1 << bpp;
    int lastTranslucent = -1;
    for (int i = 0; i < n; ++i) {
      const uint32_t c = (image.palette != nullptr && static_cast<uint32_t>(i) < image.paletteCount)
                             ? image.palette[i]
                             : 0xFF000000u;
      plte[i].red = static_cast<png_byte>(c >> 16);
      plte[i].green = static_cast<png_byte>(c >> 8);
      plte[i].blue = static_cast<png_byte>(c);
      trns[i] = static_cast<png_byte>(c >> 24);
      if (trns[i] != 255) lastTranslucent = i;
    }
    PngLib().png_set_PLTE(png, info, plte, n);
    if (lastTranslucent >= 0) PngLib().png_set_tRNS(png, info, trns, lastTranslucent + 1, nullptr);
  }
  const uint32_t resX = PixelsPerMeter(image.dpiX), resY = PixelsPerMeter(image.dpiY);
  if (resX != 0 && resY != 0) PngLib().png_set_pHYs(png, info, resX, resY, PNG_RESOLUTION_METER);
  PngLib().png_write_info(png, info);
  if (bpp >= 24) PngLib().png_set_bgr(png);
  for (int32_t y = 0; y < image.height; ++y) PngLib().png_write_row(png, image.Row(y));
  PngLib().png_write_end(png, info);
  return true;
}

}  // namespace

CodecResult EncodePng(const ImageView& image, ByteSink& sink) {
  if (image.width <= 0 || image.height <= 0 || image.scan0 == nullptr)
    return CodecResult::Fail(CodecResult::BadData, "empty image");
  if (PngFunctions() == nullptr) return CodecResult::Fail(CodecResult::BadData, "cannot load " VX_PNG_SONAME);
  PngContext ctx{&sink, false, {0}};
  png_structp png = PngLib().png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, OnError, OnWarning);
  if (png == nullptr) return CodecResult::Fail(CodecResult::OutOfMemory, "libpng");
  png_infop info = PngLib().png_create_info_struct(png);
  if (info == nullptr) {
    PngLib().png_destroy_write_struct(&png, nullptr);
    return CodecResult::Fail(CodecResult::OutOfMemory, "libpng");
  }
  const bool ok = WritePng(png, info, image, ctx);
  PngLib().png_destroy_write_struct(&png, &info);
  if (ok) return CodecResult::Success();
  return CodecResult::Fail(ctx.writeFailed ? CodecResult::WriteFailed : CodecResult::BadData,
                           ctx.message);
}

}  // namespace vx::gdip::codecs
