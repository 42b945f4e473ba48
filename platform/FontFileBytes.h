// The bytes of an installed font file, read-only and shared. A file is mapped rather than read
// where the system allows, so that only the parts a font program reads take memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vx {

class TFontFileBytes {
 public:
  // The file at Path mapped (or read, where it cannot be mapped); nullptr when it cannot be
  // opened, is not a regular file, is empty or is larger than MaxSize.
  static std::shared_ptr<const TFontFileBytes> OfFile(const std::string& Path, int64_t MaxSize);
  // Bytes already in memory; nullptr when Data is empty.
  static std::shared_ptr<const TFontFileBytes> OfString(std::string Data);

  TFontFileBytes(const TFontFileBytes&) = delete;
  TFontFileBytes& operator=(const TFontFileBytes&) = delete;
  ~TFontFileBytes();

  std::string_view View() const { return FView; }
  bool Mapped() const { return FMapping != nullptr; }

 private:
  TFontFileBytes() = default;
  std::string FOwned;
  void* FMapping = nullptr;
  size_t FMappedSize = 0;
  std::string_view FView;
};

}  // namespace vx
