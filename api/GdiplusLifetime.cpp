// GDI+ start-up and shut-down: the kept token and the process-wide start-up count, which the
// exports and the COM server objects share. The count is guarded, so hosts may start and stop
// from any thread.
#include <mutex>

#include "api/uvexlarion.h"
#include "platform/gdiplus/GdiPlusTypes.h"

namespace vx {
namespace {

struct Lifetime {
  std::mutex mutex;
  int32_t count = 0;
  uintptr_t token = 0;
};

Lifetime& State() {
  static Lifetime* state = new Lifetime;  // never destroyed: unloading does not shut GDI+ down
  return *state;
}

// Starts GDI+ and keeps its token; called under the lifetime lock.
bool StartupGdiplus() {
  gdip::GdiplusStartupInput input;  // version 1, no debug callback, nothing suppressed
  gdip::GdiplusStartupOutput output;
  uintptr_t token = 0;
  if (gdip::GdiplusStartup(&token, &input, &output) != gdip::Ok) return false;
  State().token = token;
  return true;
}

void ShutdownGdiplus() {
  gdip::GdiplusShutdown(State().token);
  State().token = 0;
}

}  // namespace

bool AcquireGdiplus() {
  Lifetime& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.count == 0 && !StartupGdiplus()) return false;
  ++s.count;
  return true;
}

void ReleaseGdiplus() {
  Lifetime& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.count <= 0) return;
  if (--s.count == 0) ShutdownGdiplus();
}

int32_t GdiplusStartupCount() {
  Lifetime& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.count;
}

}  // namespace vx

using namespace vx;

extern "C" VXL_API int32_t VXL_CALL VEXLARION_StartupGdip(void) {
  try {
    return AcquireGdiplus() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

extern "C" VXL_API void VXL_CALL VEXLARION_ShutdownGdip(void) {
  try {
    ReleaseGdiplus();
  } catch (...) {
  }
}
