#include "platform/gdiplus/codecs/BmpEncoder.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace vx::gdip::codecs {
namespace {

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t PixelsPerMeter(float dpi) {
  if (!(dpi > 0) || dpi > 1e6f) return 0;
  return static_cast<int32_t>(std::lround(dpi / 0.0254));
}

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

}  // namespace

CodecResult EncodeBmp(const ImageView& image, ByteSink& sink) {
  if (image.width <= 0 || image.height <= 0 || image.scan0 == nullptr)
    return CodecResult::Fail(CodecResult::BadData, "empty image");
  const int32_t bpp = BitsPerPixel(image.format);
  const bool indexed = bpp <= 8;
  const uint64_t packed = (static_cast<uint64_t>(image.width) * bpp + 7) / 8;
  const uint64_t rowSize = (static_cast<uint64_t>(image.width) * bpp + 31) / 32 * 4;
  const uint32_t colors = indexed ? (1u << bpp) : 0;
  uint32_t used = indexed ? (image.paletteCount < colors ? image.paletteCount : colors) : 0;
  if (indexed && used == 0) used = colors;
  const uint64_t offBits = kFileHeaderSize + kInfoHeaderSize + 4ull * used;
  const uint64_t imageSize = rowSize * static_cast<uint64_t>(image.height);
  const uint64_t fileSize = offBits + imageSize;
  if (fileSize > 0xFFFFFFFFull)
    return CodecResult::Fail(CodecResult::Unsupported, "image too large for a bitmap file");

  std::vector<uint8_t> head(offBits, 0);
  uint8_t* f = head.data();
  f[0] = 'B';
  f[1] = 'M';
  Put32(f + 2, static_cast<uint32_t>(fileSize));
  Put32(f + 10, static_cast<uint32_t>(offBits));
  uint8_t* h = f + kFileHeaderSize;
  Put32(h + 0, kInfoHeaderSize);
  Put32(h + 4, static_cast<uint32_t>(image.width));
  Put32(h + 8, static_cast<uint32_t>(image.height));  // positive: bottom-up
  Put16(h + 12, 1);
  Put16(h + 14, static_cast<uint16_t>(bpp));
  Put32(h + 16, 0);  // BI_RGB
  Put32(h + 20, static_cast<uint32_t>(imageSize));
  Put32(h + 24, static_cast<uint32_t>(PixelsPerMeter(image.dpiX)));
  Put32(h + 28, static_cast<uint32_t>(PixelsPerMeter(image.dpiY)));
  Put32(h + 32, used);
  Put32(h + 36, 0);
  uint8_t* q = h + kInfoHeaderSize;
  for (uint32_t i = 0; i < used; ++i, q += 4) {
    const uint32_t c = (image.palette != nullptr && i < image.paletteCount) ? image.palette[i] : 0;
    q[0] = static_cast<uint8_t>(c);        // blue
    q[1] = static_cast<uint8_t>(c >> 8);   // green
    q[2] = static_cast<uint8_t>(c >> 16);  // red
    q[3] = 0;
  }
  if (!sink.Write(head.data(), head.size()))
    return CodecResult::Fail(CodecResult::WriteFailed, "write failed");

  std::vector<uint8_t> row(rowSize, 0);
  for (int32_t y = image.height - 1; y >= 0; --y) {
    std::memcpy(row.data(), image.Row(y), packed);
    if (!sink.Write(row.data(), row.size()))
      return CodecResult::Fail(CodecResult::WriteFailed, "write failed");
  }
  return CodecResult::Success();
}

}  // namespace vx::gdip::codecs
