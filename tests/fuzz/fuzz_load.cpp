// Loads a document from bytes, decodes every indirect object and stream, then walks the pages.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/uPDFParser.h"
#include "core/uPages.h"

using namespace vx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilentMode = 1;
  try {
    TPDFDocument doc;
    if (doc.LoadPDF(AnsiString(reinterpret_cast<const char*>(data), size)) != TLumarexStatus::lxOK) return 0;
    if (doc.IsEncrypted()) doc.Unencrypt("");
    doc.ForEachIndirectObject([](TPDFIndirectObject& io) {
      try {
        if (auto* s = dynamic_cast<TPDFStream*>(io.GetObject())) s->Unfilter();
      } catch (const std::exception&) {
      }
    });
    doc.GetPDFInformation("Title");
    doc.GetMetaData();
    if (TPages* pages = doc.Pages()) {
      int32_t n = pages->GetPageCount();
      for (int32_t p = 1; p <= n && p <= 64; ++p) {
        if (pages->SelectPage(p) != TLumarexStatus::lxOK) continue;
        pages->GetPageWidth();
        pages->GetPageHeight();
        doc.GetPageRotation();
      }
    }
  } catch (const std::exception&) {
  }
  return 0;
}
