/*
 * Makes, copies, reads and destroys byte vectors whose descriptor and data share one heap block.
 * VectorSize is the gate for descriptors handed in: copying and reading go ahead only when it
 * returns a size. The exported functions add null checks and a lock count, which AccessData
 * raises, UnaccessData lowers and DestroyArray honours.
 */
#include "platform/com/SafeArray.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace vx::com {
namespace {

constexpr USHORT kFeatureVector = 0x2000;  // descriptor and data in one block

// The byte count of a well-formed byte vector, or -1.
int64_t VectorSize(const SAFEARRAY* a) {
  if (!a || a->cDims != 1 || a->cbElements != 1) return -1;
  const uint64_t n = a->rgsabound[0].cElements;
  if (n > kMaxSafeArrayBytes) return -1;
  // The upper bound, lLbound + n - 1, must be a LONG too.
  if (static_cast<int64_t>(a->rgsabound[0].lLbound) + static_cast<int64_t>(n) - 1 >
      std::numeric_limits<LONG>::max())
    return -1;
  // A null data pointer is accepted only for an empty array.
  if (n > 0 && !a->pvData) return -1;
  return static_cast<int64_t>(n);
}

}  // namespace

SAFEARRAY* CreateByteVector(LONG LowerBound, ULONG Elements) {
  if (Elements > kMaxSafeArrayBytes) return nullptr;
  // The sum is taken in 64 bits so that it cannot wrap. Lower bound 2147483647 with 1 element is
  // accepted, with 2 elements refused.
  if (static_cast<int64_t>(LowerBound) + Elements - 1 > std::numeric_limits<LONG>::max()) return nullptr;
  // Zeroed memory gives a lock count of 0 and data bytes of 0; only the other fields need setting.
  auto* a = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY) + Elements));
  if (!a) return nullptr;
  a->cDims = 1;
  a->fFeatures = kFeatureVector;
  a->cbElements = 1;
  a->pvData = reinterpret_cast<char*>(a) + sizeof(SAFEARRAY);
  a->rgsabound[0].cElements = Elements;
  a->rgsabound[0].lLbound = LowerBound;
  return a;
}

HRESULT DestroyArray(SAFEARRAY* Array) {
  if (!Array) return VXL_S_OK;
  if (Array->cLocks) return VXL_DISP_E_ARRAYISLOCKED;
  // One free releases descriptor and data, because CreateByteVector places the bytes right behind
  // the descriptor.
  std::free(Array);
  return VXL_S_OK;
}

SAFEARRAY* CopyByteVector(const SAFEARRAY* Array) {
  const int64_t n = VectorSize(Array);
  if (n < 0) return nullptr;
  // The copy starts unlocked, whatever the source's lock count, and takes over only bounds and
  // bytes.
  SAFEARRAY* copy = CreateByteVector(Array->rgsabound[0].lLbound, static_cast<ULONG>(n));
  if (copy && n) std::memcpy(copy->pvData, Array->pvData, static_cast<size_t>(n));
  return copy;
}

bool ByteVectorBytes(const SAFEARRAY* Array, std::string& Bytes) {
  const int64_t n = VectorSize(Array);
  if (n < 0) return false;
  Bytes.assign(static_cast<const char*>(Array->pvData), static_cast<size_t>(n));
  return true;
}

}  // namespace vx::com

using namespace vx::com;

extern "C" VXL_API SAFEARRAY* VXL_CALL VxlSafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
  if (vt != VT_UI1) return nullptr;
  return CreateByteVector(lowerBound, elements);
}

extern "C" VXL_API HRESULT VXL_CALL VxlSafeArrayAccessData(SAFEARRAY* array, void** data) {
  if (!array || !data) return VXL_E_INVALIDARG;
  // Until a matching VxlSafeArrayUnaccessData, DestroyArray refuses the array, so the pointer
  // handed out stays valid. Locks nest: two accesses need two releases.
  ++array->cLocks;
  *data = array->pvData;
  return VXL_S_OK;
}

extern "C" VXL_API HRESULT VXL_CALL VxlSafeArrayUnaccessData(SAFEARRAY* array) {
  if (!array) return VXL_E_INVALIDARG;
  if (array->cLocks == 0) return VXL_E_UNEXPECTED;
  --array->cLocks;
  return VXL_S_OK;
}

extern "C" VXL_API HRESULT VXL_CALL VxlSafeArrayDestroy(SAFEARRAY* array) { return DestroyArray(array); }

extern "C" VXL_API HRESULT VXL_CALL VxlSafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound) {
  if (!array || !bound) return VXL_E_INVALIDARG;
  if (dim != 1 || array->cDims != 1) return VXL_DISP_E_BADINDEX;
  *bound = array->rgsabound[0].lLbound;
  return VXL_S_OK;
}

extern "C" VXL_API HRESULT VXL_CALL VxlSafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound) {
  if (!array || !bound) return VXL_E_INVALIDARG;
  if (dim != 1 || array->cDims != 1) return VXL_DISP_E_BADINDEX;
  // The upper bound is inclusive: lower bound 0 with 5 elements gives 4, and with none gives -1.
  const int64_t upper = int64_t{array->rgsabound[0].lLbound} + array->rgsabound[0].cElements - 1;
  if (upper > std::numeric_limits<LONG>::max()) return VXL_DISP_E_OVERFLOW;
  *bound = static_cast<LONG>(upper);
  return VXL_S_OK;
}
