// Helpers of the export tests: UTF-16 text, scratch files, fixture documents and a handle
// that closes itself. Everything goes through the public headers.
#pragma once

#include <vexlarion/vexlarion.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "support/PdfWriter.h"

namespace vxtest {

// UTF-8 to UTF-16 (well-formed input only).
inline std::u16string U16(std::string_view s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < n && i + k < s.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    i += n;
  }
  return out;
}

// A returned string as UTF-8 ("<null>" for a null pointer, which no export may return).
inline std::string U8(const char16_t* p) {
  if (!p) return "<null>";
  std::string out;
  for (; *p; ++p) {
    char32_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A scratch folder, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Writes Data into the file Name of the folder; returns its path.
  std::filesystem::path Write(const std::string& name, const std::string& data) const;

 private:
  std::filesystem::path path_;
};

// A handle closed at the end of the scope.
class Handle {
 public:
  explicit Handle(VXL_HANDLE h = nullptr) : h_(h) {}
  ~Handle() {
    if (h_) VEXLARION_Close(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  VXL_HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  // Closes now; later calls on the old value see a closed handle.
  VXL_HANDLE Close() {
    VXL_HANDLE old = h_;
    VEXLARION_Close(h_);
    h_ = nullptr;
    return old;
  }

 private:
  VXL_HANDLE h_;
};

inline VXL_HANDLE LoadFile(const std::filesystem::path& p) {
  return VEXLARION_LoadFromFileW2(U16(p.string()).c_str());
}

// The committed sample: three pages (612 x 792; 595.28 x 841.89; 612 x 792 with /Rotate 90),
// version 1.4, all eight information entries and an XMP packet.
inline const char* kSamplePdf = "tests/data/sample.pdf";

// A document of Pages pages of the given sizes (width, height pairs) and header version.
std::string PagesPdf(const std::vector<std::pair<int, int>>& sizes, const std::string& version = "1.7",
                     const std::string& infoEntries = "");

}  // namespace vxtest
