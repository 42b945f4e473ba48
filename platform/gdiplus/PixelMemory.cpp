#include "platform/gdiplus/PixelMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace vx::gdip {
namespace {

// The last freed mapping up to kMaxKeptPixelBytes, kept for the next buffer of its size (the next
// page's bitmap) so that page after page does not map, fault in and unmap the same memory.
struct KeptMapping {
  std::mutex lock;
  void* p = nullptr;
  size_t bytes = 0;
};

KeptMapping& Kept() {
  static KeptMapping kept;
  return kept;
}

// Takes the kept mapping when it has `bytes`; a kept mapping of another size is unmapped, so that
// it never adds to the memory in use beside a new one.
void* TakeKept(size_t bytes) {
  KeptMapping& k = Kept();
  void* drop = nullptr;
  size_t dropBytes = 0;
  {
    std::lock_guard<std::mutex> guard(k.lock);
    if (k.p == nullptr) return nullptr;
    if (k.bytes == bytes) {
      void* p = k.p;
      k.p = nullptr;
      return p;
    }
    drop = k.p;
    dropBytes = k.bytes;
    k.p = nullptr;
  }
  ::munmap(drop, dropBytes);
  return nullptr;
}

// Fresh mapped pages come zeroed; a kept mapping is cleared unless its bytes are about to be
// written. Huge pages take a fault per 2 MiB instead of per 4 KiB.
PixelBytes Map(size_t bytes, bool clear) {
  if (void* p = TakeKept(bytes)) {
    if (clear) std::memset(p, 0, bytes);
    return PixelBytes(static_cast<uint8_t*>(p), FreePixels{bytes});
  }
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  ::madvise(p, bytes, MADV_HUGEPAGE);
  return PixelBytes(static_cast<uint8_t*>(p), FreePixels{bytes});
}

}  // namespace

void FreePixels::operator()(uint8_t* p) const {
  if (mapped == 0) {
    std::free(p);
    return;
  }
  void* drop = p;
  size_t dropBytes = mapped;
  if (mapped <= kMaxKeptPixelBytes) {
    // The newest is kept: at the end of a page that is the page's bitmap.
    KeptMapping& k = Kept();
    std::lock_guard<std::mutex> guard(k.lock);
    std::swap(drop, k.p);
    std::swap(dropBytes, k.bytes);
  }
  if (drop != nullptr) ::munmap(drop, dropBytes);
}

void DiscardPixels(PixelBytes p) {
  const size_t mapped = p.get_deleter().mapped;
  if (mapped == 0) return;  // the heap's: freed as usual
  ::munmap(p.release(), mapped);
}

void ReleaseKeptPixels() {
  KeptMapping& k = Kept();
  void* drop = nullptr;
  size_t dropBytes = 0;
  {
    std::lock_guard<std::mutex> guard(k.lock);
    std::swap(drop, k.p);
    std::swap(dropBytes, k.bytes);
  }
  if (drop != nullptr) ::munmap(drop, dropBytes);
}

PixelBytes AllocatePixels(uint64_t bytes) {
  if (bytes == 0 || bytes > uint64_t(SIZE_MAX)) return nullptr;
  if (bytes >= kMappedPixelBytes) return Map(size_t(bytes), true);
  return PixelBytes(static_cast<uint8_t*>(std::calloc(size_t(bytes), 1)));
}

PixelBytes AllocateUnsetPixels(uint64_t bytes) {
  if (bytes == 0 || bytes > uint64_t(SIZE_MAX)) return nullptr;
  if (bytes >= kMappedPixelBytes) return Map(size_t(bytes), false);
  return PixelBytes(static_cast<uint8_t*>(std::malloc(size_t(bytes))));
}

void FillPixels(uint8_t* p, uint64_t bytes, uint32_t fill) {
  const uint8_t low = uint8_t(fill);
  if (fill == low * 0x01010101u) {
    std::memset(p, low, size_t(bytes));
  } else {
    uint32_t* px = reinterpret_cast<uint32_t*>(p);
    std::fill(px, px + bytes / 4, fill);
  }
}

}  // namespace vx::gdip
