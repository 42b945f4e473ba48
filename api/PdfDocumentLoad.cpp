// The document object's life and loading.
#include "api/intfPdfDocument.h"
#include "api/uvexlarion.h"
#include "core/CodePage.h"
#include "core/SecureWipe.h"
#include "core/uPDFParser.h"
#include "fonts/uFont.h"
#include "platform/com/DispatchTable.h"

namespace vx {


TPdfDocument::TPdfDocument() : TAutoObject(IID_IPdfDocument, kPdfDocumentProgId, PdfDocumentMembers()) {
  InstallOleExceptionConverter();
}

TPdfDocument::~TPdfDocument() {
  // The fonts refer into the document, and the document reads its source on demand.
  FFonts.reset();
  FDocument.reset();
  FStream.reset();
  if (FHoldsGdiplus) ReleaseGdiplus();
}

void TPdfDocument::Initialize() {
  FDocument = std::make_unique<TPDFDocument>();
  FFonts = std::make_unique<TFonts>(FDocument.get());
  // A document may outlive every server: it keeps the platform started for its own rendering.
  FHoldsGdiplus = AcquireGdiplus();
}

void TPdfDocument::LoadSource(std::unique_ptr<TStream> Stream, std::u16string_view Password, bool Decrypt) {
  try {
    if (Decrypt)
      LoadFromStream(*Stream, Password);
    else
      LoadFromStreamEx(*Stream);
  } catch (...) {
    FDocument->Release();
    throw;
  }
  FStream = std::move(Stream);
}

void TPdfDocument::Load(const VARIANT& Source, std::u16string_view Password) {
  FStream.reset();
  LoadSource(SourceToStream(Source), Password, true);
}

void TPdfDocument::LoadFromFile(std::u16string_view Filename, std::u16string_view Password) {
  FStream.reset();
  LoadSource(TFileStreamEx::CreateW(Filename, fmOpenRead | fmShareDenyWrite), Password, true);
}

void TPdfDocument::LoadFromFileEx(std::u16string_view Filename) {
  FStream.reset();
  LoadSource(TFileStreamEx::CreateW(Filename, fmOpenRead | fmShareDenyWrite), {}, false);
}

void TPdfDocument::LoadFromStream(TStream& Stream, std::u16string_view Password) {
  LoadFromStreamEx(Stream);
  if (!FDocument->IsEncrypted()) return;
  std::string ansi;
  ansi.reserve(Password.size());  // one byte a character: the buffer never moves, so one wipe covers it
  // A character outside the code page fails the password rather than becoming '?'.
  bool accepted;
  try {
    accepted = Utf16ToAnsi(Password, ansi) && FDocument->Unencrypt(ansi);
  } catch (...) {
    SecureWipe(ansi);
    throw;
  }
  SecureWipe(ansi);
  if (!accepted) com::OleError("Unable to decrypt PDF document", VXL_E_FAIL);
}

void TPdfDocument::LoadFromStreamEx(TStream& Stream) {
  if (FDocument->LoadPDF(&Stream) != TLumarexStatus::lxOK) com::OleError("Invalid PDF document", VXL_E_FAIL);
}

}  // namespace vx
