// Rebuilding the cross-reference by one scan of the whole source, and what the scan alone
// cannot find: the members of object streams and a trailer kept in a cross-reference stream.
#include <algorithm>
#include <limits>

#include "core/XRefScan.h"
#include "core/uPDFParser.h"

namespace vx {

namespace {

// An object's dictionary keys lie near the start of its text; this much of it is looked at.
constexpr int64_t kDictWindow = 4096;

}  // namespace

TLumarexStatus TPDFDocument::RebuildXRef() {
  AnsiString buffer;
  std::string_view all = SourceView(0, FPDFSize, buffer);
  // Only what follows the last header counts (a PDF embedded in a stream hides the outer one).
  size_t header = xref::FindLast(all, "%PDF");
  size_t base = header == std::string_view::npos ? 0 : header + 4;
  std::string_view text = all.substr(base);
  size_t trailer = xref::ScanForObjects(text, static_cast<int64_t>(base), FXRefEntries);
  // Without a trailer keyword the trailer is looked for among the objects once they are known.
  if (trailer == std::string_view::npos) return FXRefEntries.Count() > 0 ? TLumarexStatus::lxOK : TLumarexStatus::lxGenericError;
  TPDFDictionary* dict = AsDictionary(ParseObject(text.substr(trailer)));
  if (!dict) return TLumarexStatus::lxGenericError;
  SetTrailerIfMissing(dict);
  return TLumarexStatus::lxOK;
}

bool TPDFDocument::TextMentions(TPDFIndirectObject& IndirectObject, std::string_view Word) {
  std::string_view text;
  AnsiString storage;
  if (!IndirectObject.IsCompact()) {
    // Found by the scan, so its header is where the entry says: only the start is read.
    const int64_t length = std::min<int64_t>(IndirectObject.FDataLength, kDictWindow);
    text = SourceView(IndirectObject.FPosition, length, storage);
  } else if (!GetObjectData(IndirectObject, text, storage)) {
    return false;
  }
  return text.substr(0, static_cast<size_t>(kDictWindow)).find(Word) != std::string_view::npos;
}

void TPDFDocument::CollectObjectStreamMembers() {
  std::vector<TPDFIndirectObject*> holders;
  ForEachIndirectObject([&](TPDFIndirectObject& io) {
    if (!io.IsCompact() && io.ObjectGenerationNumber() == 0 && TextMentions(io, "ObjStm")) holders.push_back(&io);
  });
  for (TPDFIndirectObject* holder : holders) {
    const AnsiString* decoded = nullptr;
    const TObjectStreamIndex* index = ObjectStreamIndex(*holder, decoded);
    if (!index || !index->Valid) continue;
    for (size_t i = 0; i < index->Members.size(); ++i) {
      const auto [num, offset] = index->Members[i];
      if (num < 1 || num > std::numeric_limits<int32_t>::max() || offset < 0) continue;
      // A header in the file, or an object stream met before, gives the object already.
      if (LookupIndirectObject(static_cast<int32_t>(num), 0)) continue;
      CollectIndirectObject(std::make_unique<TPDFIndirectObject>(this, 0, 0, static_cast<int32_t>(num), 0, true,
                                                                 holder->ObjectNumber(), static_cast<int32_t>(i)));
    }
  }
}

void TPDFDocument::FindTrailerInObjects() {
  TPDFDictionary* xrefDict = nullptr;
  TPDFIndirectObject* catalog = nullptr;
  int64_t xrefAt = -1, catalogAt = -1;
  std::vector<TPDFIndirectObject*> candidates;
  ForEachIndirectObject([&](TPDFIndirectObject& io) {
    if (TextMentions(io, "XRef") || TextMentions(io, "Catalog")) candidates.push_back(&io);
  });
  for (TPDFIndirectObject* io : candidates) {
    TPDFDictionary* dict = GetDictionaryOf(io->GetObject());
    if (!dict) continue;
    const int64_t at = io->FPosition;
    const AnsiString type = dict->DictType();
    if (type == "XRef" && IsStream(io->GetObject()) && dict->FindValueByKeyName("Root", false) && at > xrefAt) {
      xrefDict = dict;
      xrefAt = at;
    } else if (type == "Catalog" && IsDictionary(io->GetObject()) && at >= catalogAt) {
      catalog = io;
      catalogAt = at;
    }
  }
  FRootObject = nullptr;
  if (xrefDict && xrefDict != FTrailer) {
    FTrailer = xrefDict;
  } else if (catalog) {
    // Into the trailer there is, so that its other entries (/Info, /Encrypt, /ID) stay.
    if (!FTrailer) FTrailer = CreateObjectDictionary();
    FTrailer->PutEntry({CreateObjectName("Root"),
                        CreateObjectReference(catalog->ObjectNumber(), catalog->ObjectGenerationNumber())});
  }
}

}  // namespace vx
