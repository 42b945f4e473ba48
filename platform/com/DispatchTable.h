// Late binding off one static member table per interface: GetIDsOfNames finds names in it and
// Invoke converts the arguments by it, calls the member and converts the result.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <vexlarion/vxl_oleaut.h>

namespace vx::com {

enum class TDispType : uint8_t { None, Int32, UInt32, Double, String, Variant, Dispatch };
enum class TDispKind : uint8_t { Method, PropGet, PropPut };

struct TDispParam {
  const char16_t* Name;
  TDispType Type;
  bool Optional = false;
  // The default of an optional parameter (by its type).
  int32_t DefaultInt = 0;
  const char16_t* DefaultString = u"";
};

// The converted arguments of one call, in declaration order.
struct TDispArg {
  int32_t Int = 0;
  uint32_t UInt = 0;
  double Double = 0;
  BSTR String = nullptr;      // owned by the call frame
  const VARIANT* Variant = nullptr;  // the caller's, references followed
};

// A member's result slot, filled by the call.
struct TDispResult {
  int32_t Int = 0;
  uint32_t UInt = 0;
  double Double = 0;
  BSTR String = nullptr;       // handed to the caller's VARIANT
  IDispatch* Dispatch = nullptr;  // one reference, handed to the caller's VARIANT
};

using TDispCall = HRESULT (*)(void* Object, const TDispArg* Args, TDispResult& Result);

struct TDispMember {
  const char16_t* Name;
  DISPID Id;
  TDispKind Kind;
  // The member's slot in the interface's vtable, counted from QueryInterface.
  int VtableSlot;
  std::span<const TDispParam> Params;
  TDispType Result;
  bool Hidden;
  TDispCall Call;
};

// The most parameters a member has.
inline constexpr size_t kMaxDispParams = 4;

HRESULT DispatchGetIDsOfNames(std::span<const TDispMember> Table, const VxlGUID& Iid, OLECHAR** Names,
                              UINT Count, DISPID* Ids);
HRESULT DispatchInvoke(std::span<const TDispMember> Table, void* Object, DISPID Id, const VxlGUID& Iid,
                       WORD Flags, DISPPARAMS* Params, VARIANT* Result, EXCEPINFO* Excep, UINT* ArgErr);

}  // namespace vx::com
