// Loads arbitrary bytes as a document and decodes every object it lists.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/uPDFParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::TPDFDocument doc;
  try {
    if (doc.LoadPDF(std::string(reinterpret_cast<const char*>(data), size)) == vx::TLumarexStatus::lxOK)
      doc.ForEachIndirectObject([](vx::TPDFIndirectObject& io) { io.GetObject(); });
  } catch (const std::exception&) {
  }
  return 0;
}
