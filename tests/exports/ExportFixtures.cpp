#include "exports/ExportFixtures.h"

#include <unistd.h>

#include <atomic>

namespace vxtest {

ScratchDir::ScratchDir() {
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("vxl-exports-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path ScratchDir::Write(const std::string& name, const std::string& data) const {
  const std::filesystem::path p = path_ / std::filesystem::u8path(name);
  std::ofstream out(p, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return p;
}

std::string PagesPdf(const std::vector<std::pair<int, int>>& sizes, const std::string& version,
                     const std::string& infoEntries) {
  PdfWriter w(version);
  std::string kids;
  for (size_t i = 0; i < sizes.size(); ++i) kids += std::to_string(3 + i) + " 0 R ";
  w.Set(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.Set(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(sizes.size()) + " >>");
  for (size_t i = 0; i < sizes.size(); ++i)
    w.Set(3 + static_cast<int>(i), "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
                                       std::to_string(sizes[i].first) + " " +
                                       std::to_string(sizes[i].second) + "] >>");
  std::string trailer = "/Root 1 0 R";
  if (!infoEntries.empty()) {
    const int info = w.Add("<< " + infoEntries + " >>");
    trailer += " /Info " + std::to_string(info) + " 0 R";
  }
  w.SetTrailer(trailer);
  return w.Build();
}

}  // namespace vxtest
