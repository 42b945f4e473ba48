#include "platform/gdiplus/codecs/JpegEncoder.h"

#include <cmath>

#include "platform/gdiplus/codecs/JpegErrors.h"

namespace vx::gdip::codecs {
namespace {

constexpr size_t kChunk = 65536;

struct SinkDestination {
  jpeg_destination_mgr pub;
  ByteSink* sink;
  JOCTET* buffer;
  bool writeFailed;
};

void FailWrite(j_compress_ptr info) {
  auto* dest = reinterpret_cast<SinkDestination*>(info->dest);
  dest->writeFailed = true;
  auto* err = reinterpret_cast<JpegErrorManager*>(info->err);
  std::snprintf(err->message, sizeof err->message, "write failed");
  std::longjmp(err->jump, 1);
}

void InitDestination(j_compress_ptr info) {
  auto* dest = reinterpret_cast<SinkDestination*>(info->dest);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kChunk;
}

boolean EmptyOutputBuffer(j_compress_ptr info) {
  auto* dest = reinterpret_cast<SinkDestination*>(info->dest);
  if (!dest->sink->Write(dest->buffer, kChunk)) FailWrite(info);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kChunk;
  return TRUE;
}

void TermDestination(j_compress_ptr info) {
  auto* dest = reinterpret_cast<SinkDestination*>(info->dest);
  const size_t n = kChunk - dest->pub.free_in_buffer;
  if (n > 0 && !dest->sink->Write(dest->buffer, n)) FailWrite(info);
}

uint16_t DensityOf(float dpi) {
  if (!(dpi >= 1) || dpi > 65535) return 0;
  return static_cast<uint16_t>(std::lround(dpi));
}

uint8_t IndexAt(const uint8_t* row, int32_t x, int32_t bpp) {
  switch (bpp) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

void ExpandIndexedRow(const ImageView& image, int32_t y, uint8_t* bgr) {
  const int32_t bpp = BitsPerPixel(image.format);
  const uint8_t* row = image.Row(y);
  for (int32_t x = 0; x < image.width; ++x, bgr += 3) {
    const uint8_t i = IndexAt(row, x, bpp);
    const uint32_t c = (image.palette != nullptr && i < image.paletteCount) ? image.palette[i] : 0;
    bgr[0] = static_cast<uint8_t>(c);
    bgr[1] = static_cast<uint8_t>(c >> 8);
    bgr[2] = static_cast<uint8_t>(c >> 16);
  }
}

bool CompressC(jpeg_compress_struct* info, JpegErrorManager* err, SinkDestination* dest,
               const ImageView* image, int quality) {
  if (setjmp(err->jump)) return false;
  JpegLib().jpeg_CreateCompress(info, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
  info->mem->max_memory_to_use = kJpegMaxMemory;
  dest->buffer = static_cast<JOCTET*>((*info->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, kChunk));
  dest->pub.init_destination = InitDestination;
  dest->pub.empty_output_buffer = EmptyOutputBuffer;
  dest->pub.term_destination = TermDestination;
  info->dest = &dest->pub;

  const bool indexed = BitsPerPixel(image->format) <= 8;
  info->image_width = static_cast<JDIMENSION>(image->width);
  info->image_height = static_cast<JDIMENSION>(image->height);
  info->input_components = image->format == ViewFormat::BGRA32 ? 4 : 3;
  info->in_color_space = image->format == ViewFormat::BGRA32 ? JCS_EXT_BGRX : JCS_EXT_BGR;
  JpegLib().jpeg_set_defaults(info);
  JpegLib().jpeg_set_quality(info, quality, TRUE);
  const uint16_t dx = DensityOf(image->dpiX), dy = DensityOf(image->dpiY);
  if (dx != 0 && dy != 0) {
    info->density_unit = 1;
    info->X_density = dx;
    info->Y_density = dy;
  }
  JpegLib().jpeg_start_compress(info, TRUE);
  JSAMPARRAY expanded = nullptr;
  if (indexed)
    expanded = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                          info->image_width * 3, 1);
  while (info->next_scanline < info->image_height) {
    const int32_t y = static_cast<int32_t>(info->next_scanline);
    JSAMPROW row;
    if (indexed) {
      ExpandIndexedRow(*image, y, expanded[0]);
      row = expanded[0];
    } else {
      row = const_cast<JSAMPROW>(image->Row(y));
    }
    JpegLib().jpeg_write_scanlines(info, &row, 1);
  }
  JpegLib().jpeg_finish_compress(info);
  return true;
}

}  // namespace

CodecResult EncodeJpeg(const ImageView& image, int quality, ByteSink& sink) {
  if (image.width <= 0 || image.height <= 0 || image.scan0 == nullptr)
    return CodecResult::Fail(CodecResult::BadData, "empty image");
  if (image.width > 65500 || image.height > 65500)
    return CodecResult::Fail(CodecResult::Unsupported, "image too large for JPEG");
  if (JpegFunctions() == nullptr) return CodecResult::Fail(CodecResult::BadData, kJpegUnavailable);
  if (quality < 0) quality = 0;
  if (quality > 100) quality = 100;
  jpeg_compress_struct info{};
  JpegErrorManager err;
  info.err = InstallJpegErrors(err);
  SinkDestination dest{};
  dest.sink = &sink;
  const bool ok = CompressC(&info, &err, &dest, &image, quality);
  JpegLib().jpeg_destroy_compress(&info);
  if (ok) return CodecResult::Success();
  return CodecResult::Fail(dest.writeFailed ? CodecResult::WriteFailed : CodecResult::BadData,
                           err.message);
}

}  // namespace vx::gdip::codecs
