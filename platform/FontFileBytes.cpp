#include "platform/FontFileBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

// Closes a descriptor on every way out.
struct TFd {
  int fd;
  ~TFd() {
    if (fd >= 0) ::close(fd);
  }
};

bool ReadAll(int fd, std::string& out) {
  size_t at = 0;
  while (at < out.size()) {
    const ssize_t n = ::pread(fd, out.data() + at, out.size() - at, off_t(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += size_t(n);
  }
  return true;
}

}  // namespace

std::shared_ptr<const TFontFileBytes> TFontFileBytes::OfFile(const std::string& Path, int64_t MaxSize) {
  if (Path.empty()) return nullptr;
  const TFd file{::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  struct stat st {};
  if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > MaxSize)
    return nullptr;
  std::shared_ptr<TFontFileBytes> bytes(new TFontFileBytes);
  const size_t size = size_t(st.st_size);
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
  if (p != MAP_FAILED) {
    bytes->FMapping = p;
    bytes->FMappedSize = size;
    bytes->FView = std::string_view(static_cast<const char*>(p), size);
    return bytes;
  }
  bytes->FOwned.resize(size);
  if (!ReadAll(file.fd, bytes->FOwned)) return nullptr;
  bytes->FView = bytes->FOwned;
  return bytes;
}

std::shared_ptr<const TFontFileBytes> TFontFileBytes::OfString(std::string Data) {
  if (Data.empty()) return nullptr;
  std::shared_ptr<TFontFileBytes> bytes(new TFontFileBytes);
  bytes->FOwned = std::move(Data);
  bytes->FView = bytes->FOwned;
  return bytes;
}

TFontFileBytes::~TFontFileBytes() {
  if (FMapping) ::munmap(FMapping, FMappedSize);
}

}  // namespace vx
