// The catalogue of a document.
#include "core/uPDFParser.h"

namespace vx {

TPDFDictionary* TPDFDocument::GetRootObject() {
  FLastState = TLumarexStatus::lxOK;
  if (!FRootObject) {
    TPDFObject* root = FTrailer ? FTrailer->FindValueByKeyName("Root", true) : nullptr;
    if (IsDictionary(root))
      FRootObject = static_cast<TPDFDictionary*>(root);
    else
      FLastState = TLumarexStatus::lxGenericError;
  }
  return FRootObject;
}

}  // namespace vx
