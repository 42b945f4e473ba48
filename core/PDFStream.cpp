// PDF streams: a dictionary and the raw bytes; the decoded bytes come from the filter chain.
#include "core/uPDFParser.h"

namespace vx {

TPDFStream::TPDFStream(TPDFDocument* AOwner) : TPDFObject(AOwner, TPDFObjectClass::ocStream) {
  if (AOwner) FDictionary = AOwner->CreateObjectDictionary();
}

void TPDFStream::Empty() {
  if (FDictionary) FDictionary->Empty();
}

void TPDFStream::DropRaw() {
  FreeString(FStrValue);
  FRawSource.reset();
  FRawView = {};
}

void TPDFStream::SetValue(AnsiString Val) {
  FRawSource.reset();
  FRawView = {};
  FStrValue = std::move(Val);
  ClearCache();
  FUnfiltred = false;
  FDecodeCut = false;
  FRawKept = false;
  FreeString(FUnfiltredValue);
}

void TPDFStream::SetSourceView(std::shared_ptr<const AnsiString> Source, std::string_view Bytes) {
  SetValue({});
  if (!Source || Bytes.empty()) return;
  FRawSource = std::move(Source);
  FRawView = Bytes;
}

void TPDFStream::SetDict(TPDFDictionary* NewDictionary) {
  TPDFDictionary* old = FDictionary;
  FDictionary = NewDictionary;
  // A stream holds its own dictionary, so the old one is let go only once it is replaced.
  if (FPDFDocument && old && old != NewDictionary) FPDFDocument->RemoveObject(old);
  ClearCache();
}

bool TPDFStream::HasChild(const TPDFObject* AObject) const {
  return FDictionary && FDictionary->HasChild(AObject);
}

}  // namespace vx
