// The catalogue's XMP metadata.
#include "core/Utf8Text.h"
#include "core/uPDFParser.h"

namespace vx {
namespace {

// XMP is Unicode: UTF-16 behind its mark, otherwise UTF-8.
std::u16string XmpToUnicode(const AnsiString& Bytes) {
  const std::string_view s(Bytes);
  if (s.starts_with("\xFE\xFF") || s.starts_with("\xFF\xFE")) return PDFTextStringToUnicode(Bytes);
  if (s.starts_with("\xEF\xBB\xBF")) return Utf8ToUtf16(s.substr(3));
  return Utf8ToUtf16(s);
}

}  // namespace

std::u16string TPDFDocument::GetMetaData() {
  if (IsEncrypted()) return {};  // still ciphertext
  TPDFDictionary* root = GetRootObject();
  TPDFObject* md = root ? root->FindValueByKeyName("Metadata", true) : nullptr;
  if (!IsStream(md)) return {};
  auto* stream = static_cast<TPDFStream*>(md);
  TPDFDictionary* dict = stream->Dictionary();
  if (!dict || dict->DictType() != "Metadata") return {};
  TPDFObject* subtype = dict->FindValueByKeyName("Subtype", true);
  if (!IsName(subtype) || subtype->StrValue() != "XML") return {};
  const AnsiString& bytes = stream->Unfilter(kMaxMetadataSize);
  if (stream->FDecodeCut || bytes.size() > kMaxMetadataSize) {
    ShowError("XMP metadata larger than " + std::to_string(kMaxMetadataSize) + " bytes is not returned");
    return {};
  }
  return XmpToUnicode(bytes);
}

}  // namespace vx
