// VARIANT services: clearing, copying, following references and the conversions that late
// binding needs.
#pragma once

#include <cstdint>
#include <string>

#include <vexlarion/vxl_oleaut.h>

namespace vx::com {

// How many VT_BYREF | VT_VARIANT links are followed before a variant counts as malformed.
inline constexpr int kMaxVariantReferences = 16;

void InitVariant(VARIANT& V);
HRESULT ClearVariant(VARIANT& V);
HRESULT CopyVariant(VARIANT& Dest, const VARIANT& Src);

// The variant Source refers to through VT_BYREF | VT_VARIANT links (Source itself when it is
// no such link); nil for a nil link or one nested deeper than the limit.
const VARIANT* FollowReferences(const VARIANT& Source);

// Conversions of a (dereferenced) argument; DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW when the
// value has no such form.
HRESULT VariantToInt32(const VARIANT& V, int32_t& Out);
HRESULT VariantToUInt32(const VARIANT& V, uint32_t& Out);
HRESULT VariantToDouble(const VARIANT& V, double& Out);
HRESULT VariantToString(const VARIANT& V, std::u16string& Out);

// Owns one VARIANT and clears it.
class TVariant {
 public:
  TVariant() { InitVariant(FValue); }
  ~TVariant() { ClearVariant(FValue); }
  TVariant(const TVariant&) = delete;
  TVariant& operator=(const TVariant&) = delete;
  VARIANT& Get() { return FValue; }
  const VARIANT& Get() const { return FValue; }

 private:
  VARIANT FValue;
};

}  // namespace vx::com
