// Writing a rendered page: PNG, BMP and GIF through the library's encoders, PPM by the tool.
#pragma once

#include <vexlarion/vxl_bitmap.h>

#include <string>
#include <string_view>

namespace tool {

enum class ImageFormat { Unknown, Png, Bmp, Gif, Ppm };

// The format named by the file name's extension (any case).
ImageFormat FormatOfFileName(std::string_view path);

// Writes the bitmap to path; false with Error set on failure.
bool WriteImage(GpBitmap* bitmap, const std::string& path, ImageFormat format, std::string& error);

// The output name of one page: every "%d" of Pattern becomes the page number.
std::string PageFileName(std::string_view pattern, int page);

}  // namespace tool
