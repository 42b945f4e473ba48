#include "platform/com/ErrorInfo.h"

#include "platform/Guid.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ForeignCall.h"

namespace vx::com {
namespace {

class TErrorInfo final : public IErrorInfo, public TRefCounted {
 public:
  explicit TErrorInfo(TErrorDetails Details) : FDetails(std::move(Details)) {}

  HRESULT QueryInterface(const VxlGUID& riid, void** ppv) override {
    if (!ppv) return VXL_E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IErrorInfo) {
      *ppv = static_cast<IErrorInfo*>(this);
      AddRef();
      return VXL_S_OK;
    }
    *ppv = nullptr;
    return VXL_E_NOINTERFACE;
  }
  ULONG AddRef() override { return AddRefCount(); }
  ULONG Release() override { return ReleaseCount(); }
  HRESULT GetGUID(VxlGUID* g) override {
    if (!g) return VXL_E_INVALIDARG;
    *g = FDetails.Interface;
    return VXL_S_OK;
  }
  HRESULT GetSource(BSTR* s) override { return Text(FDetails.Source, s); }
  HRESULT GetDescription(BSTR* s) override { return Text(FDetails.Description, s); }
  HRESULT GetHelpFile(BSTR* s) override { return Text(FDetails.HelpFile, s); }
  HRESULT GetHelpContext(DWORD* c) override {
    if (!c) return VXL_E_INVALIDARG;
    *c = FDetails.HelpContext;
    return VXL_S_OK;
  }
  const TErrorDetails& Details() const { return FDetails; }

 private:
  static HRESULT Text(const std::u16string& value, BSTR* out) {
    if (!out) return VXL_E_INVALIDARG;
    *out = AllocBstr(value);
    return *out ? VXL_S_OK : VXL_E_OUTOFMEMORY;
  }
  TErrorDetails FDetails;
};

// The thread's slot holds one reference; it is released when replaced or at thread exit.
struct TErrorSlot {
  IErrorInfo* Info = nullptr;
  ~TErrorSlot() { Set(nullptr); }
  VX_FOREIGN_COM_CALL void Set(IErrorInfo* info) {
    if (Info) Info->Release();
    Info = info;
  }
};

TErrorSlot& Slot() {
  thread_local TErrorSlot slot;
  return slot;
}

}  // namespace

void SetThreadError(const TErrorDetails& Details) { Slot().Set(new TErrorInfo(Details)); }

void ClearThreadError() { Slot().Set(nullptr); }

VX_FOREIGN_COM_CALL bool PeekThreadError(TErrorDetails& Details) {
  IErrorInfo* info = Slot().Info;
  if (!info) return false;
  BSTR s = nullptr;
  info->GetSource(&s);
  Details.Source = BstrView(s);
  FreeBstr(s);
  s = nullptr;
  info->GetDescription(&s);
  Details.Description = BstrView(s);
  FreeBstr(s);
  s = nullptr;
  info->GetHelpFile(&s);
  Details.HelpFile = BstrView(s);
  FreeBstr(s);
  info->GetGUID(&Details.Interface);
  info->GetHelpContext(&Details.HelpContext);
  return true;
}

}  // namespace vx::com

using namespace vx::com;

extern "C" VXL_API HRESULT VXL_CALL VxlGetErrorInfo(ULONG reserved, IErrorInfo** info) {
  if (!info) return VXL_E_INVALIDARG;
  *info = nullptr;
  if (reserved != 0) return VXL_E_INVALIDARG;
  TErrorSlot& slot = Slot();
  if (!slot.Info) return VXL_S_FALSE;
  *info = slot.Info;  // the slot's reference passes to the caller
  slot.Info = nullptr;
  return VXL_S_OK;
}

extern "C" VXL_API HRESULT VXL_CALL VxlSetErrorInfo(ULONG reserved, IErrorInfo* info) {
  if (reserved != 0) return VXL_E_INVALIDARG;
  if (info) info->AddRef();
  Slot().Set(info);
  return VXL_S_OK;
}
