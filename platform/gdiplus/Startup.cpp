// Start-up tokens and the process-wide start-up count.
#include <atomic>
#include <mutex>
#include <set>

#include "platform/gdiplus/GdiPlusTypes.h"

namespace vx::gdip {
namespace {

struct StartupState {
  std::mutex mutex;
  std::set<uintptr_t> live;
  uintptr_t next = 1;
  std::atomic<int32_t> count{0};
};

StartupState& State() {
  static StartupState* state = new StartupState;  // never destroyed: usable during exit
  return *state;
}

}  // namespace

Status GdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
  if (token == nullptr || input == nullptr) return InvalidParameter;
  if (input->GdiplusVersion != 1 && input->GdiplusVersion != 2) return UnsupportedGdiplusVersion;
  if (input->SuppressBackgroundThread != 0 && output == nullptr) return InvalidParameter;
  if (output != nullptr) *output = GdiplusStartupOutput{};
  StartupState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  uintptr_t t = s.next++;
  s.live.insert(t);
  s.count.store(int32_t(s.live.size()), std::memory_order_release);
  *token = t;
  return Ok;
}

void GdiplusShutdown(uintptr_t token) {
  StartupState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.live.erase(token) != 0) s.count.store(int32_t(s.live.size()), std::memory_order_release);
}

bool IsGdiplusStarted() { return State().count.load(std::memory_order_acquire) > 0; }

}  // namespace vx::gdip
