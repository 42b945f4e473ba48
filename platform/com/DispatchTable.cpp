#include "platform/com/DispatchTable.h"

#include <cstring>

#include "platform/Guid.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"

namespace vx::com {
namespace {

bool SameName(std::u16string_view a, const char16_t* b) {
  std::u16string_view bv(b);
  if (a.size() != bv.size()) return false;
  auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(bv[i])) return false;
  return true;
}

// The member Flags ask for: a put for a property put, else a method or a property get.
const TDispMember* FindMember(std::span<const TDispMember> table, DISPID id, WORD flags, bool& known) {
  known = false;
  const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  for (const TDispMember& m : table) {
    if (m.Id != id) continue;
    known = true;
    if (put && m.Kind == TDispKind::PropPut && (flags & DISPATCH_PROPERTYPUT)) return &m;
    if (!put && m.Kind == TDispKind::Method && (flags & DISPATCH_METHOD)) return &m;
    if (!put && m.Kind == TDispKind::PropGet && (flags & DISPATCH_PROPERTYGET)) return &m;
  }
  return nullptr;
}

// The argument is missing: not passed, or passed as the "missing" error value.
bool IsMissing(const VARIANT* v) { return !v || (v->vt == VT_ERROR && v->scode == VXL_DISP_E_PARAMNOTFOUND); }

HRESULT Convert(const TDispParam& p, const VARIANT* given, TDispArg& arg) {
  if (IsMissing(given)) {
    if (!p.Optional) return VXL_DISP_E_PARAMNOTOPTIONAL;
    arg.Int = p.DefaultInt;
    arg.UInt = static_cast<uint32_t>(p.DefaultInt);
    arg.Double = p.DefaultInt;
    if (p.Type == TDispType::String) {
      arg.String = AllocBstr(p.DefaultString);
      if (!arg.String) return VXL_E_OUTOFMEMORY;
    }
    return VXL_S_OK;
  }
  const VARIANT* v = FollowReferences(*given);
  if (!v) return VXL_DISP_E_TYPEMISMATCH;
  // Scalars passed by reference (VT_BYREF | VT_I4 and the like) are read through.
  VARIANT scalar;
  if ((v->vt & VT_BYREF) && p.Type != TDispType::Variant) {
    InitVariant(scalar);
    scalar.vt = v->vt & ~VT_BYREF;
    if (!v->byref) return VXL_DISP_E_TYPEMISMATCH;
    switch (scalar.vt) {
      case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: scalar.lVal = *v->plVal; break;
      case VT_R8: scalar.dblVal = *v->pdblVal; break;
      case VT_BSTR: scalar.bstrVal = *v->pbstrVal; break;
      default: return VXL_DISP_E_TYPEMISMATCH;
    }
    v = &scalar;
  }
  switch (p.Type) {
    case TDispType::Int32:
      return VariantToInt32(*v, arg.Int);
    case TDispType::UInt32:
      return VariantToUInt32(*v, arg.UInt);
    case TDispType::Double:
      return VariantToDouble(*v, arg.Double);
    case TDispType::String: {
      std::u16string s;
      if (HRESULT hr = VariantToString(*v, s); hr != VXL_S_OK) return hr;
      arg.String = AllocBstr(s);
      return arg.String ? VXL_S_OK : VXL_E_OUTOFMEMORY;
    }
    case TDispType::Variant:
      arg.Variant = given;
      return VXL_S_OK;
    default:
      return VXL_DISP_E_TYPEMISMATCH;
  }
}

void StoreResult(TDispType type, TDispResult& r, VARIANT& out) {
  InitVariant(out);
  switch (type) {
    case TDispType::Int32: out.vt = VT_I4; out.lVal = r.Int; break;
    case TDispType::UInt32: out.vt = VT_UI4; out.ulVal = r.UInt; break;
    case TDispType::Double: out.vt = VT_R8; out.dblVal = r.Double; break;
    case TDispType::String: out.vt = VT_BSTR; out.bstrVal = r.String; r.String = nullptr; break;
    case TDispType::Dispatch: out.vt = VT_DISPATCH; out.pdispVal = r.Dispatch; r.Dispatch = nullptr; break;
    default: break;
  }
}

void FillException(HRESULT hr, EXCEPINFO& e) {
  std::memset(&e, 0, sizeof e);
  e.scode = hr;
  TErrorDetails d;
  if (PeekThreadError(d)) {
    e.bstrSource = AllocBstr(d.Source);
    e.bstrDescription = AllocBstr(d.Description);
    if (!d.HelpFile.empty()) e.bstrHelpFile = AllocBstr(d.HelpFile);
    e.dwHelpContext = d.HelpContext;
  }
}

// Frees the strings of a call frame.
struct TFrame {
  TDispArg Args[kMaxDispParams];
  TDispResult Result;
  ~TFrame() {
    for (TDispArg& a : Args) FreeBstr(a.String);
    FreeBstr(Result.String);
    if (Result.Dispatch) Result.Dispatch->Release();
  }
};

}  // namespace

HRESULT DispatchGetIDsOfNames(std::span<const TDispMember> Table, const VxlGUID& Iid, OLECHAR** Names,
                              UINT Count, DISPID* Ids) {
  if (!(Iid == IID_NULL)) return VXL_DISP_E_UNKNOWNINTERFACE;
  if (!Names || !Ids || Count == 0) return VXL_E_INVALIDARG;
  for (UINT i = 0; i < Count; ++i) Ids[i] = DISPID_UNKNOWN;
  if (!Names[0]) return VXL_DISP_E_UNKNOWNNAME;
  const std::u16string_view name(Names[0]);
  const TDispMember* found = nullptr;
  for (const TDispMember& m : Table)
    if (SameName(name, m.Name)) {
      // A property's get and put share the name; take the one with the most parameters.
      if (!found || m.Params.size() > found->Params.size()) found = &m;
    }
  if (!found) return VXL_DISP_E_UNKNOWNNAME;
  Ids[0] = found->Id;
  HRESULT hr = VXL_S_OK;
  for (UINT i = 1; i < Count; ++i) {
    bool matched = false;
    for (size_t p = 0; Names[i] && p < found->Params.size(); ++p)
      if (SameName(Names[i], found->Params[p].Name)) {
        Ids[i] = static_cast<DISPID>(p);
        matched = true;
      }
    if (!matched) hr = VXL_DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT DispatchInvoke(std::span<const TDispMember> Table, void* Object, DISPID Id, const VxlGUID& Iid,
                       WORD Flags, DISPPARAMS* Params, VARIANT* Result, EXCEPINFO* Excep, UINT* ArgErr) {
  if (!(Iid == IID_NULL)) return VXL_DISP_E_UNKNOWNINTERFACE;
  bool known;
  const TDispMember* m = FindMember(Table, Id, Flags, known);
  if (!m) return VXL_DISP_E_MEMBERNOTFOUND;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  if (!Params) Params = &none;
  if (Params->cArgs > 0 && !Params->rgvarg) return VXL_E_INVALIDARG;
  if (Params->cNamedArgs > Params->cArgs || (Params->cNamedArgs && !Params->rgdispidNamedArgs))
    return VXL_E_INVALIDARG;
  // The only named argument understood is a property put's value.
  if (m->Kind == TDispKind::PropPut) {
    if (Params->cNamedArgs > 1 || (Params->cNamedArgs == 1 && Params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
      return VXL_DISP_E_NONAMEDARGS;
  } else if (Params->cNamedArgs) {
    return VXL_DISP_E_NONAMEDARGS;
  }
  const UINT given = Params->cArgs;
  if (given > m->Params.size()) return VXL_DISP_E_BADPARAMCOUNT;
  TFrame frame;
  for (size_t i = 0; i < m->Params.size(); ++i) {
    // Arguments arrive last first.
    const VARIANT* v = i < given ? &Params->rgvarg[given - 1 - i] : nullptr;
    HRESULT hr = Convert(m->Params[i], v, frame.Args[i]);
    if (hr != VXL_S_OK) {
      if (ArgErr && i < given) *ArgErr = static_cast<UINT>(given - 1 - i);
      return hr == VXL_DISP_E_PARAMNOTOPTIONAL ? VXL_DISP_E_BADPARAMCOUNT : hr;
    }
  }
  ClearThreadError();
  const HRESULT hr = m->Call(Object, frame.Args, frame.Result);
  if (hr < 0) {
    if (!Excep) return hr;
    FillException(hr, *Excep);
    return VXL_DISP_E_EXCEPTION;
  }
  if (Result) StoreResult(m->Result, frame.Result, *Result);
  return hr;
}

}  // namespace vx::com
