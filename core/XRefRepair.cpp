// Rebuilding the cross-reference by one scan of the whole source.
#include "core/XRefScan.h"
#include "core/uPDFParser.h"

namespace vx {

TLumarexStatus TPDFDocument::RebuildXRef() {
  AnsiString buffer;
  std::string_view all = SourceView(0, FPDFSize, buffer);
  // Only what follows the last header counts (a PDF embedded in a stream hides the outer one).
  size_t header = xref::FindLast(all, "%PDF");
  size_t base = header == std::string_view::npos ? 0 : header + 4;
  std::string_view text = all.substr(base);
  size_t trailer = xref::ScanForObjects(text, static_cast<int64_t>(base), FXRefEntries);
  if (trailer == std::string_view::npos) return TLumarexStatus::lxGenericError;
  TPDFDictionary* dict = AsDictionary(ParseObject(text.substr(trailer)));
  if (!dict) return TLumarexStatus::lxGenericError;
  SetTrailerIfMissing(dict);
  return TLumarexStatus::lxOK;
}

}  // namespace vx
