#include "platform/gdiplus/codecs/JpegDecoder.h"

#include "platform/gdiplus/codecs/CmykPixels.h"
#include "platform/gdiplus/codecs/JpegErrors.h"

namespace vx::gdip::codecs {

struct JpegDecoder::State {
  jpeg_decompress_struct info;
  JpegErrorManager err;
  jpeg_progress_mgr progress;
  const uint8_t* data;
  size_t size;
  bool created = false;
  bool headerRead = false;
  bool failed = false;
  int scale = 1;  // the output is 1/scale of the image's size
};

namespace {

JpegColor ColorOf(J_COLOR_SPACE cs) {
  switch (cs) {
    case JCS_GRAYSCALE: return JpegColor::Gray;
    case JCS_RGB: return JpegColor::RGB;
    case JCS_YCbCr: return JpegColor::YCbCr;
    case JCS_CMYK: return JpegColor::CMYK;
    case JCS_YCCK: return JpegColor::YCCK;
    default: return JpegColor::Other;
  }
}

// The libjpeg calls proper; C objects only between setjmp and return.
bool ReadHeaderC(jpeg_decompress_struct* info, JpegErrorManager* err, const uint8_t* data,
                 size_t size) {
  if (setjmp(err->jump)) return false;
  JpegLib().jpeg_mem_src(info, data, static_cast<unsigned long>(size));
  JpegLib().jpeg_read_header(info, TRUE);
  return true;
}

void CmykRowToBgr(const uint8_t* src, uint8_t* dst, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, src += 4, dst += 3) {
    uint8_t c = src[0], m = src[1], y = src[2], k = src[3];
    if (inverted) {
      c = static_cast<uint8_t>(255 - c);
      m = static_cast<uint8_t>(255 - m);
      y = static_cast<uint8_t>(255 - y);
      k = static_cast<uint8_t>(255 - k);
    }
    CmykToRgb(c, m, y, k, dst[2], dst[1], dst[0]);
  }
}

// Rows into scan0, or (with a sink) through a row of the decoder's own to the sink.
bool DecodeC(jpeg_decompress_struct* info, JpegErrorManager* err, J_COLOR_SPACE space, int scale,
             bool cmykToBgr, bool inverted, uint8_t* scan0, ptrdiff_t stride,
             JpegDecoder::RowSink sink, void* context) {
  if (setjmp(err->jump)) return false;
  info->out_color_space = space;
  info->scale_num = 1;
  info->scale_denom = static_cast<unsigned>(scale);
  JpegLib().jpeg_start_decompress(info);
  // A sink was sized by OutputWidth and OutputHeight: rows of any other size are not handed out.
  const JDIMENSION s = static_cast<JDIMENSION>(scale);
  if (sink && (info->output_width != (info->image_width + s - 1) / s ||
               info->output_height != (info->image_height + s - 1) / s)) {
    JpegLib().jpeg_abort_decompress(info);
    return false;
  }
  JSAMPARRAY cmykRow = nullptr;
  if (cmykToBgr)
    cmykRow = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                         info->output_width * 4, 1);
  JSAMPARRAY sinkRow = nullptr;
  if (sink)
    sinkRow = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                         info->output_width * static_cast<JDIMENSION>(info->output_components), 1);
  while (info->output_scanline < info->output_height) {
    const JDIMENSION y = info->output_scanline;
    uint8_t* dst = sink ? sinkRow[0] : scan0 + stride * static_cast<ptrdiff_t>(y);
    if (cmykToBgr) {
      if (JpegLib().jpeg_read_scanlines(info, cmykRow, 1) != 1) break;
      CmykRowToBgr(cmykRow[0], dst, info->output_width, inverted);
    } else {
      JSAMPROW row = dst;
      if (JpegLib().jpeg_read_scanlines(info, &row, 1) != 1) break;
    }
    if (sink) sink(context, dst, static_cast<int32_t>(y));
  }
  JpegLib().jpeg_abort_decompress(info);
  return true;
}

}  // namespace

float JpegHeader::DpiX() const {
  if (densityX == 0) return 0;
  if (densityUnit == 1) return densityX;
  if (densityUnit == 2) return densityX * 2.54f;
  return 0;
}

float JpegHeader::DpiY() const {
  if (densityY == 0) return 0;
  if (densityUnit == 1) return densityY;
  if (densityUnit == 2) return densityY * 2.54f;
  return 0;
}

JpegDecoder::JpegDecoder(const uint8_t* data, size_t size) : s_(std::make_unique<State>()) {
  s_->data = data;
  s_->size = size;
  if (JpegFunctions() == nullptr) {
    std::snprintf(s_->err.message, sizeof s_->err.message, "%s", kJpegUnavailable);
    s_->failed = true;
    return;
  }
  s_->info.err = InstallJpegErrors(s_->err);
  if (setjmp(s_->err.jump)) {
    s_->failed = true;
    return;
  }
  JpegLib().jpeg_CreateDecompress(&s_->info, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
  s_->created = true;
  s_->info.mem->max_memory_to_use = kJpegMaxMemory;
  InstallJpegScanLimit(s_->info, s_->progress);
}

JpegDecoder::~JpegDecoder() {
  if (s_->created) JpegLib().jpeg_destroy_decompress(&s_->info);
}

int JpegDecoder::Warnings() const { return s_->err.warnings; }

CodecResult JpegDecoder::ReadHeader(JpegHeader& header) {
  if (JpegFunctions() == nullptr) return CodecResult::Fail(CodecResult::BadData, kJpegUnavailable);
  if (s_->failed || !s_->created || s_->headerRead)
    return CodecResult::Fail(CodecResult::BadData, "JPEG decoder not ready");
  if (s_->data == nullptr || s_->size == 0)
    return CodecResult::Fail(CodecResult::BadData, "no JPEG data");
  if (!ReadHeaderC(&s_->info, &s_->err, s_->data, s_->size)) {
    s_->failed = true;
    return CodecResult::Fail(CodecResult::BadData, s_->err.message);
  }
  s_->headerRead = true;
  const jpeg_decompress_struct& i = s_->info;
  header.width = static_cast<int32_t>(i.image_width);
  header.height = static_cast<int32_t>(i.image_height);
  header.components = i.num_components;
  header.color = ColorOf(i.jpeg_color_space);
  header.adobe = i.saw_Adobe_marker != 0;
  header.jfif = i.saw_JFIF_marker != 0;
  header.densityUnit = i.saw_JFIF_marker ? i.density_unit : 0;
  header.densityX = i.saw_JFIF_marker ? i.X_density : 0;
  header.densityY = i.saw_JFIF_marker ? i.Y_density : 0;
  return CodecResult::Success();
}

CodecResult JpegDecoder::Decode(JpegOutput output, uint8_t* scan0, ptrdiff_t stride) {
  if (scan0 == nullptr) return CodecResult::Fail(CodecResult::BadData, "JPEG decoder not ready");
  return Run(output, scan0, stride, nullptr, nullptr);
}

CodecResult JpegDecoder::DecodeRows(JpegOutput output, RowSink sink, void* context) {
  if (sink == nullptr) return CodecResult::Fail(CodecResult::BadData, "JPEG decoder not ready");
  return Run(output, nullptr, 0, sink, context);
}

void JpegDecoder::SetScale(int denominator) {
  s_->scale = denominator == 2 || denominator == 4 || denominator == 8 ? denominator : 1;
}

int32_t JpegDecoder::OutputWidth() const {
  return static_cast<int32_t>((s_->info.image_width + static_cast<unsigned>(s_->scale) - 1) / static_cast<unsigned>(s_->scale));
}

int32_t JpegDecoder::OutputHeight() const {
  return static_cast<int32_t>((s_->info.image_height + static_cast<unsigned>(s_->scale) - 1) / static_cast<unsigned>(s_->scale));
}

CodecResult JpegDecoder::Run(JpegOutput output, uint8_t* scan0, ptrdiff_t stride, RowSink sink, void* context) {
  if (s_->failed || !s_->headerRead)
    return CodecResult::Fail(CodecResult::BadData, "JPEG decoder not ready");
  const JpegColor color = ColorOf(s_->info.jpeg_color_space);
  const bool cmykData = color == JpegColor::CMYK || color == JpegColor::YCCK;
  J_COLOR_SPACE space = JCS_UNKNOWN;
  bool convert = false;
  switch (output) {
    case JpegOutput::Gray8:
      if (!cmykData && color != JpegColor::Other) space = JCS_GRAYSCALE;
      break;
    case JpegOutput::BGR24:
      if (cmykData) {
        space = JCS_CMYK;
        convert = true;
      } else if (color != JpegColor::Other) {
        space = JCS_EXT_BGR;
      }
      break;
    case JpegOutput::CMYK32:
      if (cmykData) space = JCS_CMYK;
      break;
  }
  if (space == JCS_UNKNOWN)
    return CodecResult::Fail(CodecResult::Unsupported, "unsupported JPEG colour conversion");
  s_->headerRead = false;  // one decode per header
  if (!DecodeC(&s_->info, &s_->err, space, s_->scale, convert, s_->info.saw_Adobe_marker != 0, scan0, stride, sink,
               context)) {
    s_->failed = true;
    return CodecResult::Fail(CodecResult::BadData, s_->err.message);
  }
  return CodecResult::Success();
}

}  // namespace vx::gdip::codecs
