// Page attributes inherited through the page tree.
#include <unordered_set>

#include "core/Numbers.h"
#include "core/ParentChain.h"
#include "core/uPDFParser.h"
#include "core/uPages.h"

namespace vx {

TPDFObject* FindInParentChain(TPDFDictionary* Dict, const AnsiString& Key,
                              const std::function<bool(TPDFObject*)>& Accept) {
  std::unordered_set<const TPDFDictionary*> visited;
  while (Dict && visited.insert(Dict).second) {
    TPDFObject* value = Dict->FindValueByKeyName(Key, true);
    if (Accept(value)) return value;
    TPDFObject* parent = Dict->FindValueByKeyName("Parent", true);
    Dict = IsDictionary(parent) ? static_cast<TPDFDictionary*>(parent) : nullptr;
  }
  return nullptr;
}

TPDFObject* TPDFDocument::GetInheritedObject(TPDFDictionary* Dict, const AnsiString& Key) {
  return FindInParentChain(Dict, Key, [](TPDFObject* v) { return v != nullptr; });
}

int32_t TPDFDocument::GetPageRotation() {
  if (!FPages || FPages->PageNo() == 0) return 0;
  TPDFObject* rotate = GetInheritedObject(FPages->PageDict(), "Rotate");
  return IsNumeric(rotate) ? RoundToInt(rotate->NumValue()) : 0;
}

}  // namespace vx
