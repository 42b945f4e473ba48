// The automation server object behind IServer: it loads documents and hands them out.
#pragma once

#include <vexlarion/vexlarion_com.h>

#include "platform/com/AutoObject.h"

namespace vx {

class TPdfDocument;

inline constexpr char16_t kServerProgId[] = u"vexlarion.Server";

// IServer's member table, in vtable order.
std::span<const com::TDispMember> ServerMembers();

class TServer final : public com::TAutoObject<IServer> {
 public:
  TServer();
  ~TServer() override;

  // Starts GDI+ for the server's lifetime (the result is not judged: rendering fails later).
  void Initialize() override;

  HRESULT Load(VARIANT Source, BSTR Password, IPdfDocument** Document) override;
  HRESULT LoadFromFile(BSTR Filename, BSTR Password, IPdfDocument** Document) override;

 private:
  bool FHoldsGdiplus = false;
};

// A new, initialised document object with one reference, as the framework makes it.
TPdfDocument* CreatePdfDocument();
// Registers the two class factories once (the library's start-up).
void EnsureServerClasses();

}  // namespace vx
