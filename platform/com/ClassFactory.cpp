#include "platform/com/ClassFactory.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/Guid.h"
#include "platform/MessageBox.h"
#include "platform/com/ComObject.h"
#include "platform/com/ForeignCall.h"
#include "platform/com/GuidText.h"
#include "platform/com/Registry.h"

namespace vx::com {
namespace {

std::atomic<int32_t> g_moduleLocks{0};

struct TServerState {
  std::mutex Lock;
  std::vector<TClassInfo> Classes;
  TTypeLibInfo TypeLib;
};

TServerState& State() {
  static TServerState* state = new TServerState;  // never destroyed: factories outlive exit
  return *state;
}

class TClassFactory final : public IClassFactory, public TRefCounted {
 public:
  explicit TClassFactory(TCreateInstance Create) : FCreate(Create) { LockModule(); }
  ~TClassFactory() override { UnlockModule(); }

  HRESULT QueryInterface(const VxlGUID& riid, void** ppv) override {
    if (!ppv) return VXL_E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      AddRefCount();
      return VXL_S_OK;
    }
    *ppv = nullptr;
    return VXL_E_NOINTERFACE;
  }
  ULONG AddRef() override { return AddRefCount(); }
  ULONG Release() override { return ReleaseCount(); }
  HRESULT CreateInstance(IUnknown* outer, const VxlGUID& riid, void** ppv) override {
    if (!ppv) return VXL_E_POINTER;
    *ppv = nullptr;
    if (outer) return VXL_CLASS_E_NOAGGREGATION;
    try {
      return FCreate(riid, ppv);
    } catch (...) {
      return VXL_E_OUTOFMEMORY;
    }
  }
  HRESULT LockServer(BOOL lock) override {
    if (lock)
      LockModule();
    else
      UnlockModule();
    return VXL_S_OK;
  }

 private:
  TCreateInstance FCreate;
};

bool FindClass(const VxlGUID& clsid, TClassInfo& out) {
  TServerState& s = State();
  std::lock_guard<std::mutex> lock(s.Lock);
  for (const TClassInfo& c : s.Classes)
    if (c.Clsid == clsid) {
      out = c;
      return true;
    }
  return false;
}

}  // namespace

void RegisterClassFactory(TClassInfo Info) {
  TServerState& s = State();
  std::lock_guard<std::mutex> lock(s.Lock);
  s.Classes.push_back(std::move(Info));
}

void SetServerTypeLib(TTypeLibInfo Info) {
  TServerState& s = State();
  std::lock_guard<std::mutex> lock(s.Lock);
  s.TypeLib = std::move(Info);
}

void LockModule() { ++g_moduleLocks; }
void UnlockModule() { --g_moduleLocks; }
int32_t ModuleLockCount() { return g_moduleLocks.load(); }

HRESULT GetClassObject(const VxlGUID& Clsid, const VxlGUID& Iid, void** Object) {
  if (!Object) return VXL_E_POINTER;
  *Object = nullptr;
  TClassInfo info;
  // Internal classes are made by the library only; clients get no factory for them.
  if (!FindClass(Clsid, info) || info.Instancing != TInstancing::MultiInstance) return VXL_CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new TClassFactory(info.Create);
  HRESULT hr = factory->QueryInterface(Iid, Object);
  factory->Release();
  return hr;
}

std::string ModulePath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ModulePath), &info) || !info.dli_fname) return {};
  return info.dli_fname;
}

HRESULT RegisterServer(const std::u16string& path) {
  TServerState& s = State();
  std::lock_guard<std::mutex> lock(s.Lock);
  const std::u16string libid = GuidToString(s.TypeLib.Libid);
  for (const TClassInfo& c : s.Classes) {
    if (c.Instancing != TInstancing::MultiInstance) continue;
    const std::u16string key = u"CLSID\\" + GuidToString(c.Clsid);
    RegSetValue(key, u"", c.Description);
    RegSetValue(key + u"\\InprocServer32", u"", path);
    RegSetValue(key + u"\\InprocServer32", u"ThreadingModel", u"Apartment");
    RegSetValue(key + u"\\ProgID", u"", c.ProgId);
    RegSetValue(key + u"\\TypeLib", u"", libid);
    RegSetValue(key + u"\\Version", u"", s.TypeLib.Version);
    RegSetValue(c.ProgId, u"", c.Description);
    RegSetValue(c.ProgId + u"\\CLSID", u"", GuidToString(c.Clsid));
  }
  const std::u16string lib = u"TypeLib\\" + libid + u"\\" + s.TypeLib.Version;
  RegSetValue(lib, u"", s.TypeLib.HelpString);
  RegSetValue(lib + u"\\0\\win32", u"", path);
  RegSetValue(lib + u"\\FLAGS", u"", u"0");
  return VXL_S_OK;
}

HRESULT UnregisterServer() {
  TServerState& s = State();
  std::lock_guard<std::mutex> lock(s.Lock);
  for (const TClassInfo& c : s.Classes) {
    if (c.Instancing != TInstancing::MultiInstance) continue;
    RegDeleteTree(u"CLSID\\" + GuidToString(c.Clsid));
    RegDeleteTree(c.ProgId);
  }
  RegDeleteTree(u"TypeLib\\" + GuidToString(s.TypeLib.Libid));
  return VXL_S_OK;
}

VX_FOREIGN_COM_CALL HRESULT CoCreateInstance(const VxlGUID& Clsid, IUnknown* Outer, DWORD Context,
                                             const VxlGUID& Iid, void** Object) {
  if (!Object) return VXL_E_POINTER;
  *Object = nullptr;
  if (!(Context & CLSCTX_INPROC_SERVER)) return VXL_REGDB_E_CLASSNOTREG;
  std::optional<std::u16string> server = RegQueryValue(u"CLSID\\" + GuidToString(Clsid) + u"\\InprocServer32");
  if (!server) return VXL_REGDB_E_CLASSNOTREG;
  IClassFactory* factory = nullptr;
  HRESULT hr;
  if (platform::Utf16ToUtf8(*server) == ModulePath()) {
    hr = GetClassObject(Clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  } else {
    // Only the registration writes this path, so it names a module that registered itself.
    void* module = dlopen(platform::Utf16ToUtf8(*server).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return VXL_CLASS_E_CLASSNOTAVAILABLE;
    using TGetClassObject = HRESULT (*)(const VxlGUID&, const VxlGUID&, void**);
    auto get = reinterpret_cast<TGetClassObject>(dlsym(module, "DllGetClassObject"));
    if (!get) return VXL_CLASS_E_CLASSNOTAVAILABLE;
    hr = get(Clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  }
  if (hr < 0) return hr;
  hr = factory->CreateInstance(Outer, Iid, Object);
  factory->Release();
  return hr;
}

}  // namespace vx::com

using namespace vx::com;

extern "C" VXL_API HRESULT VXL_CALL VxlCoCreateInstance(const VxlGUID& clsid, IUnknown* outer, DWORD context,
                                                        const VxlGUID& iid, void** object) {
  try {
    return CoCreateInstance(clsid, outer, context, iid, object);
  } catch (...) {
    return VXL_E_OUTOFMEMORY;
  }
}
