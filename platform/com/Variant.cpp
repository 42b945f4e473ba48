/*
 * Manages what a VARIANT owns and converts its value for callers. Clearing and copying branch on
 * the type tag: strings and byte arrays are duplicated, interface pointers are reference counted,
 * and VT_BYREF values are treated as borrowed. The numeric conversions all go through NumberOf and
 * then apply their own rounding and range checks. The exported functions only add null checks.
 */
#include "platform/com/Variant.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/com/Bstr.h"
#include "platform/com/ForeignCall.h"
#include "platform/com/SafeArray.h"

namespace vx::com {
namespace {

// A numeric value of the variant as a double, when it has one; BSTRs are parsed.
HRESULT NumberOf(const VARIANT& v, double& out) {
  switch (v.vt) {
    case VT_I1: out = v.cVal; return VXL_S_OK;
    case VT_UI1: out = v.bVal; return VXL_S_OK;
    case VT_I2: out = v.iVal; return VXL_S_OK;
    case VT_UI2: out = v.uiVal; return VXL_S_OK;
    case VT_I4: case VT_INT: out = v.lVal; return VXL_S_OK;
    case VT_UI4: case VT_UINT: out = v.ulVal; return VXL_S_OK;
    case VT_I8: out = static_cast<double>(v.llVal); return VXL_S_OK;
    case VT_UI8: out = static_cast<double>(v.ullVal); return VXL_S_OK;
    case VT_R4: out = v.fltVal; return VXL_S_OK;
    case VT_R8: out = v.dblVal; return VXL_S_OK;
    // True becomes -1, the automation value with all bits set, not 1.
    case VT_BOOL: out = v.boolVal ? -1 : 0; return VXL_S_OK;
    case VT_EMPTY: out = 0; return VXL_S_OK;
    case VT_BSTR: {
      std::string ascii;
      for (char16_t c : BstrView(v.bstrVal)) {
        if (c > 0x7F) return VXL_DISP_E_TYPEMISMATCH;
        ascii += static_cast<char>(c);
      }
      // Only spaces at the ends are skipped; a string that is empty or all spaces is a mismatch,
      // not 0.
      size_t b = ascii.find_first_not_of(' '), e = ascii.find_last_not_of(' ');
      if (b == std::string::npos) return VXL_DISP_E_TYPEMISMATCH;
      const char* first = ascii.data() + b;
      const char* last = ascii.data() + e + 1;
      // std::from_chars does not accept a leading plus sign, so it is stepped over here.
      if (*first == '+') ++first;
      auto r = std::from_chars(first, last, out);
      // The whole trimmed text must be used up: "12" parses, "12x" stops at the x and is refused.
      if (r.ec != std::errc() || r.ptr != last) return VXL_DISP_E_TYPEMISMATCH;
      return VXL_S_OK;
    }
    default:
      return VXL_DISP_E_TYPEMISMATCH;
  }
}

// Rounds half to even, as automation conversions do.
double RoundHalfEven(double x) { return std::nearbyint(x); }

}  // namespace

void InitVariant(VARIANT& V) { std::memset(&V, 0, sizeof V); }

VX_FOREIGN_COM_CALL HRESULT ClearVariant(VARIANT& V) {
  // A by-reference variant does not own its target, so it is only reset, with nothing freed or
  // released.
  if (!(V.vt & VT_BYREF)) {
    if (V.vt == VT_BSTR) {
      FreeBstr(V.bstrVal);
    } else if ((V.vt == VT_UNKNOWN || V.vt == VT_DISPATCH) && V.punkVal) {
      V.punkVal->Release();
    } else if (V.vt & VT_ARRAY) {
      HRESULT hr = DestroyArray(V.parray);
      // A locked array leaves V as it was, still owning the array, so the caller can unlock it and
      // clear again.
      if (hr != VXL_S_OK) return hr;
    }
  }
  InitVariant(V);
  return VXL_S_OK;
}

VX_FOREIGN_COM_CALL HRESULT CopyVariant(VARIANT& Dest, const VARIANT& Src) {
  if (&Dest == &Src) return VXL_S_OK;
  // The duplicate is completed before Dest is touched, so a failure leaves Dest with its old
  // value.
  VARIANT copy = Src;
  if (!(Src.vt & VT_BYREF)) {
    if (Src.vt == VT_BSTR) {
      copy.bstrVal = Src.bstrVal ? AllocBstr(BstrView(Src.bstrVal)) : nullptr;
      if (Src.bstrVal && !copy.bstrVal) return VXL_E_OUTOFMEMORY;
    } else if ((Src.vt == VT_UNKNOWN || Src.vt == VT_DISPATCH) && Src.punkVal) {
      Src.punkVal->AddRef();
    } else if (Src.vt == (VT_ARRAY | VT_UI1)) {
      copy.parray = Src.parray ? CopyByteVector(Src.parray) : nullptr;
      if (Src.parray && !copy.parray) return VXL_E_INVALIDARG;
    } else if (Src.vt & VT_ARRAY) {
      // CopyByteVector duplicates bytes only, so arrays of other element types are refused rather
      // than shared between two owners.
      return VXL_DISP_E_BADVARTYPE;
    }
  }
  HRESULT hr = ClearVariant(Dest);
  if (hr != VXL_S_OK) {
    // Dest could not give up its locked array; the new string, array or reference must be released
    // here or it would leak.
    ClearVariant(copy);
    return hr;
  }
  Dest = copy;
  return VXL_S_OK;
}

const VARIANT* FollowReferences(const VARIANT& Source) {
  const VARIANT* v = &Source;
  for (int depth = 0; v->vt == (VT_BYREF | VT_VARIANT); ++depth) {
    // The limit also ends a cycle of variants that refer to each other. Sixteen links are
    // followed; a seventeenth gives nil.
    if (depth >= kMaxVariantReferences || !v->pvarVal) return nullptr;
    v = v->pvarVal;
  }
  return v;
}

HRESULT VariantToInt32(const VARIANT& V, int32_t& Out) {
  double d;
  if (HRESULT hr = NumberOf(V, d); hr != VXL_S_OK) return hr;
  d = RoundHalfEven(d);
  // The test is negated so that NaN, which fails every comparison, is refused too. It follows the
  // rounding: 2147483647.4 becomes 2147483647 and passes, 2147483647.5 becomes 2147483648 and
  // overflows.
  if (!(d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max()))
    return VXL_DISP_E_OVERFLOW;
  Out = static_cast<int32_t>(d);
  return VXL_S_OK;
}

HRESULT VariantToUInt32(const VARIANT& V, uint32_t& Out) {
  double d;
  if (HRESULT hr = NumberOf(V, d); hr != VXL_S_OK) return hr;
  d = RoundHalfEven(d);
  // Since rounding comes first, -0.5 becomes negative zero and is accepted as 0, while -0.6
  // becomes -1 and overflows.
  if (!(d >= 0 && d <= std::numeric_limits<uint32_t>::max())) return VXL_DISP_E_OVERFLOW;
  Out = static_cast<uint32_t>(d);
  return VXL_S_OK;
}

HRESULT VariantToDouble(const VARIANT& V, double& Out) { return NumberOf(V, Out); }

HRESULT VariantToString(const VARIANT& V, std::u16string& Out) {
  if (V.vt == VT_BSTR) {
    Out = BstrView(V.bstrVal);
    return VXL_S_OK;
  }
  // Only strings and empty variants have a string form here; numbers are not formatted.
  if (V.vt == VT_EMPTY) {
    Out.clear();
    return VXL_S_OK;
  }
  return VXL_DISP_E_TYPEMISMATCH;
}

}  // namespace vx::com

using namespace vx::com;

extern "C" VXL_API void VXL_CALL VxlVariantInit(VARIANT* v) {
  if (v) InitVariant(*v);
}

extern "C" VXL_API HRESULT VXL_CALL VxlVariantClear(VARIANT* v) {
  if (!v) return VXL_E_INVALIDARG;
  return ClearVariant(*v);
}

extern "C" VXL_API HRESULT VXL_CALL VxlVariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return VXL_E_INVALIDARG;
  return CopyVariant(*dest, *src);
}
