// Cross-reference streams.
#include <algorithm>
#include <limits>

#include "core/XRefScan.h"
#include "core/Numbers.h"
#include "core/uPDFParser.h"

namespace vx {

namespace {

// The dictionary is read from a window of this size; a window that does not reach the
// "stream" keyword (a long /Index) is widened up to the largest.
constexpr int64_t kWindows[] = {2048, 65536, 1 << 20};

int64_t RoundedOrZero(TPDFObject* v) { return IsNumeric(v) ? RoundToInt64(v->FNumValue) : 0; }

}  // namespace

TLumarexStatus TPDFDocument::ReadXRefStream(int64_t Position, std::vector<int64_t>& Pending) {
  AnsiString buffer;
  std::string_view w;
  size_t kw = std::string_view::npos;
  for (int64_t size : kWindows) {
    w = SourceView(Position, size, buffer);
    kw = w.find("stream");
    if (kw != std::string_view::npos || static_cast<int64_t>(w.size()) < size) break;
  }
  TPDFDictionary* dict = AsDictionary(ParseObject(w));
  if (!dict || dict->DictType() != "XRef") return TLumarexStatus::lxGenericError;
  TPDFObject* size = dict->FindValueByKeyName("Size", false);
  if (!IsNumeric(size)) return TLumarexStatus::lxGenericError;

  xref::TXRefSubsections index;
  if (TPDFArray* a = AsArray(dict->FindValueByKeyName("Index", false))) {
    index.reserve(static_cast<size_t>(a->ItemCount() / 2));
    for (int32_t i = 0; i + 1 < a->ItemCount(); i += 2)
      index.emplace_back(RoundedOrZero(a->GetArrayItem(i)), RoundedOrZero(a->GetArrayItem(i + 1)));
  } else {
    // Without /Index the rows run from 0 for as long as the data lasts, /Size or not.
    index.emplace_back(0, std::numeric_limits<int32_t>::max());
  }
  const int64_t prev = RoundedOrZero(dict->FindValueByKeyName("Prev", false));

  TPDFArray* wArray = AsArray(dict->FindValueByKeyName("W", false));
  TPDFObject* length = dict->FindValueByKeyName("Length", false);
  if (wArray && wArray->ItemCount() >= 3 && IsNumeric(length) && kw != std::string_view::npos) {
    int32_t widths[3];
    for (int32_t k = 0; k < 3; ++k)
      widths[k] = static_cast<int32_t>(std::clamp<int64_t>(RoundedOrZero(wArray->GetArrayItem(k)), 0, 1 << 24));
    size_t data = kw + 6;
    if (data < w.size() && w[data] == '\n')
      data += 1;
    else if (data < w.size() && w[data] == '\r')
      data += 2;
    AnsiString raw = ReadSourceData(Position + static_cast<int64_t>(data), RoundToInt64(length->FNumValue));
    if (!raw.empty()) {
      TPDFStream* stream = CreateObjectStream(std::move(raw));
      // The entries are copied into the stream's own dictionary, which nothing else holds:
      // replacing it would look through every registered object for holders.
      stream->FDictionary->SetDict(dict);
      std::string_view rows;
      try {
        rows = stream->Unfilter(kMaxStructureStreamSize);
      } catch (const std::bad_alloc&) {
        throw;
      } catch (const std::exception&) {
        return TLumarexStatus::lxGenericError;  // undecodable rows: the file is rebuilt
      }
      xref::ParseStreamRows(rows, widths, index, FPDFSize, FXRefEntries);
      stream->SetValue({});  // the rows are read: neither the raw nor the decoded bytes stay
    }
  }
  SetTrailerIfMissing(dict);
  if (prev > 0) Pending.push_back(prev);
  return TLumarexStatus::lxOK;
}

}  // namespace vx
