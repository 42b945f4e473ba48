// The server object: GDI+ held while it lives, and the two loads.
#include "api/intfServer.h"

#include "api/intfPdfDocument.h"
#include "api/uvexlarion.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"

namespace vx {


namespace {

// Loads a new document object with Body and hands its interface to the client; the server's
// own reference goes in every case, so a failed load frees the object.
template <class F>
void LoadDocument(IPdfDocument** Document, F&& Body) {
  if (!Document) com::OleError("Invalid pointer", VXL_E_POINTER);
  *Document = nullptr;
  com::TComPtr<TPdfDocument> doc(CreatePdfDocument());
  Body(*doc.Get());
  doc->QueryInterface(IID_IPdfDocument, reinterpret_cast<void**>(Document));
}

}  // namespace

TServer::TServer() : TAutoObject(IID_IServer, kServerProgId, ServerMembers()) { InstallOleExceptionConverter(); }

TServer::~TServer() {
  if (FHoldsGdiplus) ReleaseGdiplus();
}

void TServer::Initialize() { FHoldsGdiplus = AcquireGdiplus(); }

HRESULT TServer::Load(VARIANT Source, BSTR Password, IPdfDocument** Document) {
  return SafeCall([&] {
    LoadDocument(Document, [&](TPdfDocument& doc) { doc.Load(Source, com::BstrView(Password)); });
  });
}

HRESULT TServer::LoadFromFile(BSTR Filename, BSTR Password, IPdfDocument** Document) {
  return SafeCall([&] {
    LoadDocument(Document,
                 [&](TPdfDocument& doc) { doc.LoadFromFile(com::BstrView(Filename), com::BstrView(Password)); });
  });
}

TPdfDocument* CreatePdfDocument() {
  com::TComPtr<TPdfDocument> doc(new TPdfDocument);
  doc->Initialize();
  return doc.Detach();
}

}  // namespace vx
