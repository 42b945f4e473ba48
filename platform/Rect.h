// The platform's integer rectangle: edges, not a size.
#pragma once

#include <cstdint>

namespace vx {

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

}  // namespace vx
