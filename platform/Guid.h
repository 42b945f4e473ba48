// Globally unique identifiers in the Windows layout (class, interface and format IDs).
#pragma once

#include <cstdint>

namespace vx {

struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};
  constexpr bool operator==(const GUID&) const = default;
};

using CLSID = GUID;
using IID = GUID;

inline constexpr GUID GUID_NULL{};

}  // namespace vx
