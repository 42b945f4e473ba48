// Globally unique identifiers (class, interface and format IDs): the public VxlGUID record,
// comparable in C++.
#pragma once

#include <vexlarion/vxl_com.h>

constexpr bool operator==(const VxlGUID& a, const VxlGUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

namespace vx {

using GUID = VxlGUID;
using CLSID = VxlGUID;
using IID = VxlGUID;

inline constexpr GUID GUID_NULL{};

}  // namespace vx
