#include "ImageOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "PpmRows.h"

namespace tool {
namespace {

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = s[s.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

constexpr size_t kPpmBlockBytes = size_t(256) << 10;

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// Raw binary PPM: premultiplied pixels composed over white.
bool WritePpm(GpBitmap* bitmap, const std::string& path, std::string& error) {
  VxlBitmapData data{};
  if (VxlBitmapLockBits(bitmap, nullptr, VXL_LOCK_READ, VXL_PIXEL_FORMAT_32BPP_PARGB, &data) != VXL_STATUS_OK) {
    error = "the bitmap's pixels cannot be read";
    return false;
  }
  bool ok = false;
  std::unique_ptr<FILE, FileCloser> out(std::fopen(path.c_str(), "wb"));
  if (!out) {
    error = std::strerror(errno);
  } else {
    std::fprintf(out.get(), "P6\n%u %u\n255\n", data.width, data.height);
    // Rows are converted into blocks of about 256 KiB, each written with one call.
    const size_t rowBytes = size_t(data.width) * 3;
    const uint32_t blockRows =
        uint32_t(std::clamp<size_t>(kPpmBlockBytes / std::max<size_t>(rowBytes, 1), 1, std::max(data.height, 1u)));
    std::vector<uint8_t> block(rowBytes * blockRows);
    const auto* scan0 = static_cast<const uint8_t*>(data.scan0);
    ok = true;
    for (uint32_t y = 0; y < data.height && ok; y += blockRows) {
      const uint32_t rows = std::min(blockRows, data.height - y);
      for (uint32_t r = 0; r < rows; ++r)
        PremultipliedRowToRgb(scan0 + ptrdiff_t(y + r) * data.stride, data.width, block.data() + r * rowBytes);
      const size_t bytes = rows * rowBytes;
      ok = std::fwrite(block.data(), 1, bytes, out.get()) == bytes;
    }
    if (std::fclose(out.release()) != 0) ok = false;
    if (!ok) error = std::strerror(errno);
  }
  VxlBitmapUnlockBits(bitmap, &data);
  return ok;
}

}  // namespace

ImageFormat FormatOfFileName(std::string_view path) {
  if (EndsWithNoCase(path, ".png")) return ImageFormat::Png;
  if (EndsWithNoCase(path, ".bmp")) return ImageFormat::Bmp;
  if (EndsWithNoCase(path, ".gif")) return ImageFormat::Gif;
  if (EndsWithNoCase(path, ".ppm")) return ImageFormat::Ppm;
  return ImageFormat::Unknown;
}

bool WriteImage(GpBitmap* bitmap, const std::string& path, ImageFormat format, std::string& error) {
  if (format == ImageFormat::Ppm) return WritePpm(bitmap, path, error);
  const char* mime = format == ImageFormat::Png ? "image/png" : format == ImageFormat::Gif ? "image/gif" : "image/bmp";
  const int32_t status = VxlSaveImageToFile(bitmap, path.c_str(), mime);
  if (status == VXL_STATUS_OK) return true;
  error = status == VXL_STATUS_WIN32_ERROR ? "the file cannot be written"
                                           : "the image cannot be encoded (status " + std::to_string(status) + ")";
  return false;
}

std::string PageFileName(std::string_view pattern, int page) {
  std::string out;
  const std::string number = std::to_string(page);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd') {
      out += number;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace tool
