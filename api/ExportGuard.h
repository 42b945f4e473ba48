// The frame of every handle export: the handle is checked against the live set and no
// exception leaves the export; failures answer the export's failure value.
#pragma once

#include "api/uvexlarion.h"

namespace vx {

// The failure value of the string exports: an empty string, never nil.
inline const char16_t* EmptyExportString() { return u""; }

// Body(TQORVA&) for a live handle; Failure for a nil, closed or unknown handle or when Body
// throws.
template <class R, class F>
R WithHandle(VxlDocument* Handle, R Failure, F&& Body) noexcept {
  try {
    std::shared_ptr<TQORVA> q = LookupHandle(Handle);
    if (!q) return Failure;
    return Body(*q);
  } catch (...) {
    return Failure;
  }
}

// The same for exports without a result.
template <class F>
void WithHandle(VxlDocument* Handle, F&& Body) noexcept {
  try {
    if (std::shared_ptr<TQORVA> q = LookupHandle(Handle)) Body(*q);
  } catch (...) {
  }
}

}  // namespace vx
