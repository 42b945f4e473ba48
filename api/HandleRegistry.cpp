// The live handles: opaque numbers mapped to their documents, never reused.
#include <mutex>
#include <unordered_map>

#include "api/uvexlarion.h"

namespace vx {
namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<TQORVA>> live;
  uintptr_t next = 1;
};

Registry& Handles() {
  static Registry* registry = new Registry;  // never destroyed: hosts may call during exit
  return *registry;
}

uintptr_t Key(VxlDocument* Handle) { return reinterpret_cast<uintptr_t>(Handle); }

}  // namespace

VxlDocument* RegisterHandle(std::unique_ptr<TQORVA> Handle) {
  std::shared_ptr<TQORVA> shared(std::move(Handle));
  Registry& r = Handles();
  std::lock_guard<std::mutex> lock(r.mutex);
  const uintptr_t key = r.next++;
  r.live.emplace(key, std::move(shared));
  return reinterpret_cast<VxlDocument*>(key);
}

std::shared_ptr<TQORVA> LookupHandle(VxlDocument* Handle) {
  if (!Handle) return nullptr;
  Registry& r = Handles();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.live.find(Key(Handle));
  return it == r.live.end() ? nullptr : it->second;
}

bool CloseHandle(VxlDocument* Handle) {
  if (!Handle) return false;
  std::shared_ptr<TQORVA> closing;
  {
    Registry& r = Handles();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.live.find(Key(Handle));
    if (it == r.live.end()) return false;
    closing = std::move(it->second);
    r.live.erase(it);
  }
  return true;  // the document is freed here, outside the lock, unless a caller still holds it
}

int32_t LiveHandleCount() {
  Registry& r = Handles();
  std::lock_guard<std::mutex> lock(r.mutex);
  return static_cast<int32_t>(r.live.size());
}

}  // namespace vx
