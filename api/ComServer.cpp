// The in-process server: its two classes, their factories and the Dll* entry points.
#include <mutex>

#include "api/intfPdfDocument.h"
#include "api/intfServer.h"
#include "core/Utf8Text.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComObject.h"

namespace vx {
namespace {

HRESULT CreateServer(const VxlGUID& Iid, void** Out) {
  com::TComPtr<TServer> server(new TServer);
  server->Initialize();
  return server->QueryInterface(Iid, Out);
}

HRESULT CreateDocument(const VxlGUID& Iid, void** Out) {
  com::TComPtr<TPdfDocument> doc(CreatePdfDocument());
  return doc->QueryInterface(Iid, Out);
}

}  // namespace

void EnsureServerClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    com::SetServerTypeLib({LIBID_vexlarion, u"1.0", u"vexlarion Library"});
    com::RegisterClassFactory(
        {CLSID_PdfDocument, kPdfDocumentProgId, u"PdfDocument Object", com::TInstancing::Internal, &CreateDocument});
    com::RegisterClassFactory(
        {CLSID_Server, kServerProgId, u"Server Object", com::TInstancing::MultiInstance, &CreateServer});
  });
}

}  // namespace vx

using namespace vx;

extern "C" VXL_API HRESULT VXL_CALL DllGetClassObject(const VxlGUID& clsid, const VxlGUID& iid, void** object) {
  try {
    EnsureServerClasses();
    return com::GetClassObject(clsid, iid, object);
  } catch (...) {
    return VXL_E_OUTOFMEMORY;
  }
}

extern "C" VXL_API HRESULT VXL_CALL DllCanUnloadNow(void) { return com::ModuleLockCount() > 0 ? VXL_S_FALSE : VXL_S_OK; }

extern "C" VXL_API HRESULT VXL_CALL DllRegisterServer(void) {
  try {
    EnsureServerClasses();
    return com::RegisterServer(Utf8ToUtf16(com::ModulePath()));
  } catch (...) {
    return VXL_E_OUTOFMEMORY;
  }
}

extern "C" VXL_API HRESULT VXL_CALL DllUnregisterServer(void) {
  try {
    EnsureServerClasses();
    return com::UnregisterServer();
  } catch (...) {
    return VXL_E_OUTOFMEMORY;
  }
}
