#include "exports/RenderFixtures.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "support/PdfWriter.h"

namespace vxtest {

std::string ContentPdf(const std::vector<std::string>& contents) {
  PdfWriter w;
  std::string kids;
  for (size_t i = 0; i < contents.size(); ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  w.Set(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.Set(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(contents.size()) + " >>");
  for (size_t i = 0; i < contents.size(); ++i) {
    const int page = 3 + 2 * static_cast<int>(i);
    w.Set(page,
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 50] /Contents " + std::to_string(page + 1) + " 0 R >>");
    w.SetStream(page + 1, "", contents[i]);
  }
  w.SetTrailer("/Root 1 0 R");
  return w.Build();
}

std::string UnreadablePagePdf() {
  PdfWriter w;
  w.Set(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.Set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  w.Set(3, "42");
  w.SetTrailer("/Root 1 0 R");
  return w.Build();
}

uint32_t PpmImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
  const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

PpmImage ReadPpm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  PpmImage image;
  if (!in || magic != "P6" || maxval != 255 || w <= 0 || h <= 0 || in.get() != '\n') return image;
  image.rgb.resize(size_t(w) * h * 3);
  in.read(reinterpret_cast<char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
  if (in.gcount() != std::streamsize(image.rgb.size()) || in.peek() != std::char_traits<char>::eof()) return image;
  image.width = w;
  image.height = h;
  return image;
}

}  // namespace vxtest
