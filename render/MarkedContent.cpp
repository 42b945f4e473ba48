// Marked content with properties, and the optional content it may hide.
#include "core/PDFDocument.h"
#include "render/InlineImageSkip.h"
#include "render/uRasterizer.h"

namespace vx {

void TPostScriptRasterizer::BeginMarkedContentWithProperties(TContentWalk& Walk) {
  TTokenizer& tokenizer = Walk.Tokenizer;
  FOptionalContentName = tokenizer.PopAnsiString();
  if (FOptionalContentName.empty() || FOptionalContentName[0] != '/') {
    tokenizer.PopNull();  // the tag of an inline property dictionary
    return;
  }
  const AnsiString tag = tokenizer.PopAnsiString();
  if (tag != "/OC" || FDestinationDevice == TRasterizerDestDev::rddDontCare) return;
  if (OptionalContentHidden(Walk, std::string_view(FOptionalContentName).substr(1))) SkipHiddenContent(Walk);
}

TPDFObject* TPostScriptRasterizer::FindPropertiesEntry(const TContentWalk& Walk, std::string_view PropertyName) {
  // The walk's own resources first (a form's), then the page's.
  if (Walk.ResourcesDict && Walk.ResourcesDict != FParentResources) {
    if (TPDFDictionary* properties = AsDictionary(Walk.ResourcesDict->FindValueByKeyName("Properties", true))) {
      if (TPDFObject* value = properties->FindValueByKeyName(PropertyName, false)) return value;
    }
  }
  for (const TPDFEntry& e : FMappedNamesForContentGroup) {
    if (e.Key && e.Key->StrValue() == PropertyName) return e.Value;
  }
  return nullptr;
}

bool TPostScriptRasterizer::OptionalContentHidden(const TContentWalk& Walk, std::string_view PropertyName) {
  TPDFObject* value = FindPropertiesEntry(Walk, PropertyName);
  if (!IsReference(value) || !FPDFDocument) return false;
  const AnsiString& ref = value->AsAnsiString();
  for (const TOCG& group : FPDFDocument->FOCGs) {
    if (group.UniqueRef != ref) continue;
    switch (FDestinationDevice) {
      case TRasterizerDestDev::rddForScreen:
        return !group.ViewStateON;
      case TRasterizerDestDev::rddForPrinter:
        return !group.PrinterStateON;
      default:
        return false;
    }
  }
  return false;
}

void TPostScriptRasterizer::SkipHiddenContent(TContentWalk& Walk) {
  // Up to the EMC that closes this section, nested marked content counted; inline image data is
  // passed over as data.
  TTokenizer& tokenizer = Walk.Tokenizer;
  int64_t depth = 1;
  for (;;) {
    std::string_view token = tokenizer.NextToken();
    if (token.empty()) return;
    if (token == "EMC") {
      if (--depth == 0) return;
    } else if (token == "BMC" || token == "BDC") {
      ++depth;
    } else if (token == "BI") {
      SkipInlineImage(tokenizer);
    }
  }
}

}  // namespace vx
