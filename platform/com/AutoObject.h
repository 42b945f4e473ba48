// The automation-object base (TAutoObject): reference counting, QueryInterface for the dual
// interface, IDispatch off the class's member table, ISupportErrorInfo, and the safecall frame
// that turns an exception into an HRESULT with the thread's error information.
#pragma once

#include <exception>
#include <span>
#include <string>

#include "platform/com/ClassFactory.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ErrorInfo.h"

namespace vx::com {

// Turns any exception into an automation error: its code, with its description, source, help
// file and help context in Details. Installed by the library; until then every exception gives
// E_UNEXPECTED with "Unknown error.".
using TExceptionConverter = HRESULT (*)(std::exception_ptr Error, TErrorDetails& Details);
void SetExceptionConverter(TExceptionConverter Converter);

// The code an exception leaving a member of Interface returns; the thread's error information
// then holds its details (the source defaults to ProgId).
HRESULT ReportMemberError(std::exception_ptr Error, const std::u16string& ProgId, const VxlGUID& Interface);

template <class Intf>
class TAutoObject : public Intf, public ISupportErrorInfo, public TRefCounted {
 public:
  TAutoObject(const VxlGUID& Iid, std::u16string ProgId, std::span<const TDispMember> Table)
      : FIid(Iid), FProgId(std::move(ProgId)), FTable(Table) {
    LockModule();
  }
  ~TAutoObject() override { UnlockModule(); }

  // The construction hook, run once right after construction by the class factory.
  virtual void Initialize() {}

  HRESULT QueryInterface(const VxlGUID& riid, void** ppv) override {
    if (!ppv) return VXL_E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == FIid) {
      *ppv = static_cast<Intf*>(this);
    } else if (riid == IID_ISupportErrorInfo) {
      *ppv = static_cast<ISupportErrorInfo*>(this);
    } else {
      *ppv = nullptr;
      return VXL_E_NOINTERFACE;
    }
    AddRefCount();
    return VXL_S_OK;
  }
  ULONG AddRef() override { return AddRefCount(); }
  ULONG Release() override { return ReleaseCount(); }

  HRESULT GetTypeInfoCount(UINT* pctinfo) override {
    if (!pctinfo) return VXL_E_INVALIDARG;
    *pctinfo = 0;
    return VXL_S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** pp) override {
    if (pp) *pp = nullptr;
    return VXL_TYPE_E_ELEMENTNOTFOUND;
  }
  HRESULT GetIDsOfNames(const VxlGUID& riid, OLECHAR** names, UINT count, LCID, DISPID* ids) override {
    try {
      return DispatchGetIDsOfNames(FTable, riid, names, count, ids);
    } catch (...) {
      return VXL_E_OUTOFMEMORY;
    }
  }
  HRESULT Invoke(DISPID id, const VxlGUID& riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excep, UINT* argErr) override {
    try {
      return DispatchInvoke(FTable, static_cast<Intf*>(this), id, riid, flags, params, result, excep, argErr);
    } catch (...) {
      return VXL_E_OUTOFMEMORY;
    }
  }

  // ISupportErrorInfo, through its own vtable.
  HRESULT InterfaceSupportsErrorInfo(const VxlGUID& riid) override {
    return riid == FIid ? VXL_S_OK : VXL_S_FALSE;
  }

 protected:
  // Runs Body; an exception becomes an automation error whose details go to the thread's
  // error information and whose code (E_UNEXPECTED unless negative) is returned.
  template <class F>
  HRESULT SafeCall(F&& Body) noexcept {
    try {
      ClearThreadError();
      Body();
      return VXL_S_OK;
    } catch (...) {
      return ReportMemberError(std::current_exception(), FProgId, FIid);
    }
  }

 private:
  VxlGUID FIid;
  std::u16string FProgId;
  std::span<const TDispMember> FTable;
};

}  // namespace vx::com
