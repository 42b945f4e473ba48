// The in-process server framework: class factories, registration in the in-memory registry,
// DllGetClassObject and CoCreateInstance.
#pragma once

#include <string>

#include <vexlarion/vxl_oleaut.h>

namespace vx::com {

enum class TInstancing : uint8_t {
  Internal,       // made only by the library itself: neither registered nor handed out
  MultiInstance,  // registered and creatable by clients
};

// Makes a new object and queries it for Iid.
using TCreateInstance = HRESULT (*)(const VxlGUID& Iid, void** Object);

struct TClassInfo {
  VxlGUID Clsid;
  std::u16string ProgId;
  std::u16string Description;
  TInstancing Instancing;
  TCreateInstance Create;
};

// The type library the registration names.
struct TTypeLibInfo {
  VxlGUID Libid;
  std::u16string Version;  // "1.0"
  std::u16string HelpString;
};

// Adds a factory (the library's start-up does this once per class).
void RegisterClassFactory(TClassInfo Info);
void SetServerTypeLib(TTypeLibInfo Info);

// Live objects and server locks of the module: DllCanUnloadNow answers S_FALSE while any.
void LockModule();
void UnlockModule();
int32_t ModuleLockCount();

HRESULT GetClassObject(const VxlGUID& Clsid, const VxlGUID& Iid, void** Object);
// Writes (or removes) the keys of the creatable classes and of the type library; ModuleFile
// is the file of the module that holds this code (ModulePath, as UTF-16).
HRESULT RegisterServer(const std::u16string& ModuleFile);
HRESULT UnregisterServer();
HRESULT CoCreateInstance(const VxlGUID& Clsid, IUnknown* Outer, DWORD Context, const VxlGUID& Iid, void** Object);

// The file of the module holding this code (the shared library, or the program it is linked into).
std::string ModulePath();

}  // namespace vx::com
