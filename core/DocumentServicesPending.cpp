// Stand-ins for the security services until they are built: a document
// counts as encrypted while its trailer names an Encrypt dictionary, and no key is ever known.
#include "core/uPDFParser.h"

namespace vx {

bool TPDFDocument::IsEncrypted() {
  return !FUnencrypted && FTrailer && IsDictionary(FTrailer->FindValueByKeyName("Encrypt", true));
}

bool TPDFDocument::DecryptionKeyKnown() { return false; }

void TPDFDocument::DecryptIndirectObject(TPDFIndirectObject&) {}

}  // namespace vx
