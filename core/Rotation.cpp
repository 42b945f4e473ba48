#include "core/uGlobals.h"

namespace vx {

int32_t NormalizeRotation(int32_t Degrees) {
  // C++ division truncates toward zero and the remainder takes the dividend's sign.
  int32_t r = ((Degrees / 90) % 4) * 90;
  return r < 0 ? r + 360 : r;
}

int32_t AddRotation(int32_t A, int32_t B) { return NormalizeRotation(NormalizeRotation(A) + NormalizeRotation(B)); }

}  // namespace vx
