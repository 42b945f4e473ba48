// Fixtures of the rendering tests: small documents with known drawings, and PPM files read back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vxtest {

// Pages of 100 x 50 points, each with its own content stream.
std::string ContentPdf(const std::vector<std::string>& contents);

// A red rectangle over x 10..30 and y 5..15 of such a page: device pixels x 10..30, y 35..45 at
// 72 dpi without rotation.
inline const char* const kRedBox = "1 0 0 rg 10 5 20 10 re f";

// A page tree whose only page is not a dictionary: no page can be selected.
std::string UnreadablePagePdf();

// A binary PPM (P6, maxval 255) as read back; width 0 when the file is not one.
struct PpmImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // 0xRRGGBB of a pixel.
  uint32_t At(int x, int y) const;
};
PpmImage ReadPpm(const std::filesystem::path& path);

}  // namespace vxtest
