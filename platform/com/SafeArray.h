// One-dimensional SAFEARRAYs of bytes: the only arrays the automation objects take.
#pragma once

#include <string>

#include <vexlarion/vxl_oleaut.h>

namespace vx::com {

// The largest byte array accepted or made.
inline constexpr uint64_t kMaxSafeArrayBytes = uint64_t{1} << 30;

SAFEARRAY* CreateByteVector(LONG LowerBound, ULONG Elements);
HRESULT DestroyArray(SAFEARRAY* Array);
// A new array with the same bounds and bytes; nil when Array is not a valid byte vector.
SAFEARRAY* CopyByteVector(const SAFEARRAY* Array);
// The bytes of a byte vector: one dimension of 1-byte elements, data present, a size within
// the limit and an upper bound that the 32-bit bounds can hold. False otherwise.
bool ByteVectorBytes(const SAFEARRAY* Array, std::string& Bytes);

}  // namespace vx::com
