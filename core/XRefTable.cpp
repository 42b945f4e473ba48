// The cross-reference chain and classic cross-reference tables.
#include <algorithm>
#include <unordered_set>

#include "core/XRefScan.h"
#include "core/Numbers.h"
#include "core/uPDFParser.h"

namespace vx {

namespace {

constexpr int64_t kXRefWindow = 2048;

// An offset entry of a trailer (not followed) that rounds to above 0; 0 otherwise.
int64_t ChainOffset(TPDFDictionary* dict, std::string_view key) {
  TPDFObject* v = dict->FindValueByKeyName(key, false);
  if (!IsNumeric(v)) return 0;
  int64_t off = RoundToInt64(v->FNumValue);
  return off > 0 ? off : 0;
}

}  // namespace

TLumarexStatus TPDFDocument::ReadXRef(int64_t Offset) {
  if (FForceXrefRecover) return TLumarexStatus::lxGenericError;
  // Sections still to read, the next one last. A section that was read already ends its
  // chain there, so that /Prev and /XRefStm loops terminate.
  std::vector<int64_t> pending{Offset};
  std::unordered_set<int64_t> visited;
  bool first = true;
  TPDFXRefAccessMode mode = TPDFXRefAccessMode::xrUnknown;
  while (!pending.empty()) {
    int64_t off = pending.back();
    pending.pop_back();
    if (!visited.insert(off).second) continue;
    TPDFXRefAccessMode sectionMode = TPDFXRefAccessMode::xrUnknown;
    TLumarexStatus status = ReadXRefSection(off, pending, sectionMode);
    if (status != TLumarexStatus::lxOK) return status;
    if (first) mode = sectionMode;
    first = false;
  }
  FXRefAccessMode = mode;
  return TLumarexStatus::lxOK;
}

TLumarexStatus TPDFDocument::ReadXRefSection(int64_t Offset, std::vector<int64_t>& Pending,
                                             TPDFXRefAccessMode& Mode) {
  AnsiString buffer;
  const int64_t start = Offset < 10 ? 0 : Offset - 10;
  std::string_view w = SourceView(start, kXRefWindow, buffer);
  const size_t npos = std::string_view::npos;
  size_t startxref = w.find("startxref");
  size_t xref = w.find("xref");
  size_t obj = w.find(" obj");
  size_t stm = w.find("XRef");
  if (xref != npos && startxref != npos && xref > startxref) xref = npos;  // the one in "startxref"
  if (stm != npos && (xref == npos || xref > stm) && (obj == npos || obj < stm)) {
    size_t lastObj = stm == 0 ? npos : w.rfind(" obj", stm - 1);
    int64_t dict = lastObj == npos ? 3 : static_cast<int64_t>(lastObj) + 4;
    Mode = TPDFXRefAccessMode::xrStream;
    return ReadXRefStream(start + dict, Pending);
  }
  if (xref != npos) {
    Mode = TPDFXRefAccessMode::xrDirect;
    return ReadXRefTable(start + static_cast<int64_t>(xref) + 4, Pending);
  }
  return TLumarexStatus::lxGenericError;
}

TLumarexStatus TPDFDocument::ReadXRefTable(int64_t Position, std::vector<int64_t>& Pending) {
  AnsiString buffer;
  int64_t first = 0, count = 0;
  size_t used = 0;
  while (xref::ParseSubsectionHeader(SourceView(Position, 20, buffer), used, first, count)) {
    Position += static_cast<int64_t>(used);
    // White space up to the first entry.
    for (;;) {
      std::string_view v = SourceView(Position, 256, buffer);
      size_t k = 0;
      while (k < v.size() && IsPDFWhiteSpace(static_cast<unsigned char>(v[k]))) ++k;
      Position += static_cast<int64_t>(k);
      if (k < v.size() || v.empty()) break;
    }
    // An entry takes at least 18 bytes: no more can follow than the source still holds.
    count = std::min(count, std::max<int64_t>(0, FPDFSize - Position) / 18);
    std::string_view entries = SourceView(Position, count * 20, buffer);
    FXRefEntries.AllocateXRefEntries(count);
    Position += static_cast<int64_t>(xref::ParseSubsectionEntries(entries, first, count, FXRefEntries));
  }

  std::string_view w = SourceView(Position, kXRefWindow, buffer);
  size_t t = w.find("trailer");
  if (t == std::string_view::npos) return TLumarexStatus::lxGenericError;
  std::string_view text = w.substr(t + 7);
  if (text.find("<<") == std::string_view::npos || text.find(">>") == std::string_view::npos)
    return TLumarexStatus::lxGenericError;
  TPDFDictionary* trailer = AsDictionary(ParseObject(text));
  if (!trailer) return TLumarexStatus::lxGenericError;
  SetTrailerIfMissing(trailer);
  // The older sections, the hybrid stream first.
  if (int64_t prev = ChainOffset(trailer, "Prev")) Pending.push_back(prev);
  if (int64_t stm = ChainOffset(trailer, "XRefStm")) Pending.push_back(stm);
  return TLumarexStatus::lxOK;
}

void TPDFDocument::SetTrailerIfMissing(std::string_view Text) {
  if (FTrailer) return;
  SetTrailerIfMissing(AsDictionary(ParseObject(Text)));
}

void TPDFDocument::SetTrailerIfMissing(TPDFDictionary* Trailer) {
  if (!FTrailer && Trailer) FTrailer = Trailer;
}

}  // namespace vx
