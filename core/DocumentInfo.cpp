// The document information entries.
#include "core/PDFDocEncoding.h"
#include "core/Utf8Text.h"
#include "core/uPDFParser.h"

namespace vx {
namespace {

// A text string: UTF-16 or UTF-8 behind its mark, otherwise PDFDocEncoding.
std::u16string InfoTextToUnicode(std::string_view s) {
  if (s.starts_with("\xFE\xFF") || s.starts_with("\xFF\xFE")) return PDFTextStringToUnicode(s);
  if (s.starts_with("\xEF\xBB\xBF")) return Utf8ToUtf16(s.substr(3));
  return PDFDocEncodingToUtf16(s);
}

}  // namespace

std::u16string TPDFDocument::GetPDFInformation(const AnsiString& Info) {
  if (IsEncrypted()) return {};  // still ciphertext
  TPDFObject* infoDict = FTrailer ? FTrailer->FindValueByKeyName("Info", true) : nullptr;
  if (!IsDictionary(infoDict)) return {};
  TPDFObject* value = static_cast<TPDFDictionary*>(infoDict)->FindValueByKeyName(Info, true);
  bool cut = false;
  std::string_view bytes;
  if (IsString(value)) {
    bytes = value->StrValue();
  } else if (TPDFStream* stream = AsStream(value)) {
    bytes = stream->Unfilter(kMaxInfoStringSize);
    cut = stream->FDecodeCut;
  } else {
    return {};
  }
  if (cut || bytes.size() > kMaxInfoStringSize) {
    ShowError("Document information entry " + Info + " larger than " + std::to_string(kMaxInfoStringSize) +
              " bytes is not returned");
    return {};
  }
  return InfoTextToUnicode(bytes);
}

}  // namespace vx
