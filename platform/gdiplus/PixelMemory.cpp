#include "platform/gdiplus/PixelMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vx::gdip {
namespace {

// Fresh mapped pages come zeroed. Huge pages take a fault per 2 MiB instead of per 4 KiB.
PixelBytes Map(size_t bytes) {
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  ::madvise(p, bytes, MADV_HUGEPAGE);
  return PixelBytes(static_cast<uint8_t*>(p), FreePixels{bytes});
}

}  // namespace

void FreePixels::operator()(uint8_t* p) const {
  if (mapped != 0)
    ::munmap(p, mapped);
  else
    std::free(p);
}

PixelBytes AllocatePixels(uint64_t bytes) {
  if (bytes == 0 || bytes > uint64_t(SIZE_MAX)) return nullptr;
  if (bytes >= kMappedPixelBytes) return Map(size_t(bytes));
  return PixelBytes(static_cast<uint8_t*>(std::calloc(size_t(bytes), 1)));
}

PixelBytes AllocateUnsetPixels(uint64_t bytes) {
  if (bytes == 0 || bytes > uint64_t(SIZE_MAX)) return nullptr;
  if (bytes >= kMappedPixelBytes) return Map(size_t(bytes));
  return PixelBytes(static_cast<uint8_t*>(std::malloc(size_t(bytes))));
}

PixelBytes AllocateFilledPixels(uint64_t bytes, uint32_t fill) {
  if (bytes == 0 || bytes > uint64_t(SIZE_MAX)) return nullptr;
  const uint8_t low = uint8_t(fill);
  const bool zero = fill == 0;
  PixelBytes p = bytes >= kMappedPixelBytes ? Map(size_t(bytes))
                 : zero                     ? PixelBytes(static_cast<uint8_t*>(std::calloc(size_t(bytes), 1)))
                                            : PixelBytes(static_cast<uint8_t*>(std::malloc(size_t(bytes))));
  if (p == nullptr || zero) return p;
  if (fill == low * 0x01010101u) {
    std::memset(p.get(), low, size_t(bytes));
  } else {
    uint32_t* px = reinterpret_cast<uint32_t*>(p.get());
    std::fill(px, px + bytes / 4, fill);
  }
  return p;
}

}  // namespace vx::gdip
