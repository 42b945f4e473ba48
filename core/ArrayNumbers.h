// Reading an array of exactly N numbers (internal to the object model).
#pragma once

#include <cstddef>

#include "core/PDFObjects.h"

namespace vx::detail {

// True when Obj is an array of exactly N numeric items (items are not dereferenced).
template <size_t N>
bool NumbersOf(const TPDFObject* Obj, float (&Out)[N]) {
  if (!IsArray(Obj)) return false;
  auto* arr = static_cast<const TPDFArray*>(Obj);
  if (arr->FItemCount != static_cast<int32_t>(N)) return false;
  for (size_t i = 0; i < N; ++i) {
    const TPDFObject* item = arr->Items[i];
    if (!IsNumeric(item)) return false;
    Out[i] = item->FNumValue;
  }
  return true;
}

}  // namespace vx::detail
