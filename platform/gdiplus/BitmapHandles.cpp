#include "platform/gdiplus/BitmapHandles.h"

#include <mutex>
#include <unordered_map>

namespace vx::gdip {
namespace {

struct Entry {
  std::unique_ptr<Bitmap> owned;  // null for a lent bitmap
  Bitmap* bitmap;
};

struct Registry {
  std::mutex mutex;
  std::unordered_map<GpBitmap*, Entry> live;
};

Registry& Handles() {
  static Registry* r = new Registry;  // never destroyed: usable while the process ends
  return *r;
}

GpBitmap* HandleOf(Bitmap* b) { return reinterpret_cast<GpBitmap*>(b); }

}  // namespace

GpBitmap* RegisterHostBitmap(std::unique_ptr<Bitmap> bitmap) {
  if (!bitmap) return nullptr;
  Registry& r = Handles();
  std::lock_guard<std::mutex> lock(r.mutex);
  Bitmap* b = bitmap.get();
  r.live[HandleOf(b)] = Entry{std::move(bitmap), b};
  return HandleOf(b);
}

GpBitmap* LendBitmap(Bitmap* bitmap) {
  if (bitmap == nullptr) return nullptr;
  Registry& r = Handles();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.live[HandleOf(bitmap)] = Entry{nullptr, bitmap};
  return HandleOf(bitmap);
}

void WithdrawBitmap(GpBitmap* handle) {
  Registry& r = Handles();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.live.find(handle);
  if (it != r.live.end() && !it->second.owned) r.live.erase(it);
}

Bitmap* LookupBitmap(GpBitmap* handle) {
  if (handle == nullptr) return nullptr;
  Registry& r = Handles();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.live.find(handle);
  return it == r.live.end() ? nullptr : it->second.bitmap;
}

Status DisposeHostBitmap(GpBitmap* handle) {
  std::unique_ptr<Bitmap> doomed;
  {
    Registry& r = Handles();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.live.find(handle);
    if (it == r.live.end()) return InvalidParameter;
    if (!it->second.owned) return ObjectBusy;
    doomed = std::move(it->second.owned);
    r.live.erase(it);
  }
  return Ok;  // freed here, outside the lock
}

}  // namespace vx::gdip
