#include "platform/gdiplus/FaultInjection.h"

namespace vx::gdip {
namespace {
thread_local int t_pendingFailures = 0;
}

void InjectDrawFailures(int count) { t_pendingFailures = count > 0 ? count : 0; }

bool TakeInjectedFailure() {
  if (t_pendingFailures <= 0) return false;
  --t_pendingFailures;
  return true;
}

}  // namespace vx::gdip
