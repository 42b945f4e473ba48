// Does a page draw a transparency group anywhere (itself, its forms, the forms within them)?
#include "core/PDFDocument.h"
#include "render/InlineImageSkip.h"
#include "render/uRasterizer.h"

namespace vx {

bool TPostScriptRasterizer::ObjectHasTransparencyGroup(TPDFObject* Obj) {
  Obj = Dereference(Obj);
  TPDFDictionary* dict = GetDictionaryOf(Obj);
  if (!dict || !FPDFDocument) return false;
  if (IsDictionary(FPDFDocument->GetInheritedObject(dict, "Group"))) return true;
  // A form met again further up the scan (or too deep) adds nothing new.
  TWalkGuard::TEntry entry = FWalkGuard->Enter(Obj);
  if (!entry) return false;
  AnsiString storage;
  std::string_view content = IsStream(Obj) ? std::string_view(AsStream(Obj)->Unfilter()) : PageContentOf(dict, storage);
  return !content.empty() && ContentHasTransparencyGroup(content);
}

bool TPostScriptRasterizer::ContentHasTransparencyGroup(std::string_view Content) {
  TTokenizer tokenizer(Content);
  for (;;) {
    std::string_view token = tokenizer.NextToken();
    if (token.empty()) break;
    if (token == "BI") {
      SkipInlineImage(tokenizer);  // image data is not content
      continue;
    }
    if (token != "Do") {
      tokenizer.PushLastToken();
      continue;
    }
    AnsiString operand = tokenizer.PopAnsiString();
    std::string_view name = operand.empty() ? std::string_view() : std::string_view(operand).substr(1);
    if (!FParentResources) {
      ShowError("Resources dictionary not assigned");
      continue;
    }
    TPDFDictionary* xobjects = AsDictionary(FParentResources->FindValueByKeyName("XObject", true));
    TPDFObject* found = xobjects ? xobjects->FindValueByKeyName(name, true) : nullptr;
    if (!found) {
      ShowError("XObject not found: " + AnsiString(name));
      continue;
    }
    // Only forms hold content; an image's data is samples.
    TPDFDictionary* dict = GetDictionaryOf(Dereference(found));
    TPDFObject* subtype = dict ? dict->FindValueByKeyName("Subtype", true) : nullptr;
    if (!IsName(subtype) || subtype->StrValue() != "Form") continue;
    if (ObjectHasTransparencyGroup(found)) return true;
  }
  return false;
}

}  // namespace vx
