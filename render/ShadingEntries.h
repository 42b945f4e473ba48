// Reading the number arrays and flags of shading and pattern dictionaries.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/PDFObjects.h"
#include "core/uPDFMatrix.h"

namespace vx {

// The array under Key (reference followed) when it holds exactly Count numbers (items followed
// too): they go to Dest and the result is True; otherwise Dest is left alone.
inline bool ReadNumberArray(const TPDFDictionary* Dict, std::string_view Key, float* Dest, int32_t Count) {
  TPDFArray* a = Dict ? AsArray(Dict->FindValueByKeyName(Key, true)) : nullptr;
  if (!a || a->ItemCount() != Count) return false;
  for (int32_t i = 0; i < Count; ++i)
    if (!IsNumeric(Dereference(a->GetArrayItem(i)))) return false;
  for (int32_t i = 0; i < Count; ++i) Dest[i] = Dereference(a->GetArrayItem(i))->NumValue();
  return true;
}

// "Matrix" as six numbers, else the identity.
inline TPDFMatrix ReadMatrixEntry(const TPDFDictionary* Dict) {
  float m[6];
  if (!ReadNumberArray(Dict, "Matrix", m, 6)) return IdentityMatrix;
  return MakeMatrix(m[0], m[1], m[2], m[3], m[4], m[5]);
}

}  // namespace vx
