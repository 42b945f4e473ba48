// Renders the first page of a document given as bytes into an EMF+ dual metafile through the
// automation object, at a size that keeps each run short.
#include <cstddef>
#include <cstdint>

#include <vexlarion/vexlarion.h>
#include <vexlarion/vexlarion_com.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IServer* server = [] {
    VEXLARION_SetSilentMode(1);
    IClassFactory* cf = nullptr;
    IServer* s = nullptr;
    if (DllGetClassObject(CLSID_Server, IID_IClassFactory, reinterpret_cast<void**>(&cf)) != VXL_S_OK) return s;
    cf->CreateInstance(nullptr, IID_IServer, reinterpret_cast<void**>(&s));
    cf->Release();
    return s;
  }();
  if (server == nullptr) return 0;
  IStream* source = nullptr;
  if (VxlCreateStreamOnMemory(data, size, &source) != VXL_S_OK) return 0;
  VARIANT from;
  VxlVariantInit(&from);
  from.vt = VT_UNKNOWN;
  from.punkVal = reinterpret_cast<IUnknown*>(source);
  IPdfDocument* doc = nullptr;
  if (server->Load(from, nullptr, &doc) == VXL_S_OK && doc != nullptr) {
    if (doc->put_PageIndex(1) == VXL_S_OK && doc->put_Resolution(18) == VXL_S_OK) {
      IStream* out = nullptr;
      if (VxlCreateStreamOnMemory(nullptr, 0, &out) == VXL_S_OK) {
        VARIANT to;
        VxlVariantInit(&to);
        to.vt = VT_UNKNOWN;
        to.punkVal = reinterpret_cast<IUnknown*>(out);
        BSTR type = VxlSysAllocString(u"EmfType/EmfPlusDual");
        doc->Render(to, type);
        VxlSysFreeString(type);
        VxlStreamRelease(out);
      }
    }
    doc->Release();
  }
  VxlStreamRelease(source);
  return 0;
}
