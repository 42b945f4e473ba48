// Objects stored inside object streams.
#include <algorithm>

#include "core/Numbers.h"
#include "core/uPDFParser.h"

namespace vx {

namespace {

constexpr int64_t kNoNumber = -1;

// The member table of an object stream, from the "N offset" pairs of its first First bytes.
void ReadStreamIndex(TPDFDocument& doc, TPDFStream& stream, const AnsiString& decoded, TObjectStreamIndex& index) {
  TPDFDictionary* dict = stream.FDictionary;
  TPDFObject* first = dict->FindValueByKeyName("First", false);
  TPDFObject* n = dict->FindValueByKeyName("N", false);
  const int64_t f = IsNumeric(first) ? RoundToInt64(first->FNumValue) : 0;
  const int64_t count = IsNumeric(n) ? RoundToInt64(n->FNumValue) : 0;
  if (f <= 0 || count <= 0) return;
  AnsiString header = "[ ";
  header.append(std::string_view(decoded).substr(0, static_cast<size_t>(std::min<int64_t>(f, decoded.size()))));
  header.append(" ]");
  TPDFArray* items = AsArray(doc.ParseObject(header));
  if (!items || items->ItemCount() / 2 < count) return;
  index.First = f;
  index.Members.resize(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    TPDFObject* num = items->GetArrayItem(static_cast<int32_t>(2 * i));
    TPDFObject* off = items->GetArrayItem(static_cast<int32_t>(2 * i + 1));
    index.Members[static_cast<size_t>(i)] = {IsNumeric(num) ? static_cast<int64_t>(RoundToInt(num->FNumValue)) : kNoNumber,
                                             IsNumeric(off) ? RoundToInt64(off->FNumValue) : kNoNumber};
  }
  index.Valid = true;
}

}  // namespace

const TObjectStreamIndex* TPDFDocument::ObjectStreamIndex(TPDFIndirectObject& Holder, const AnsiString*& Decoded) {
  // An object stream of an encrypted document is opened only with its key: decoding it before
  // would spoil it for good.
  if (IsEncrypted()) {
    if (!DecryptionKeyKnown()) return nullptr;
    Holder.Unencrypt();
  }
  TPDFStream* stream = AsStream(Holder.GetObject());
  if (!stream || stream->FDictionary->DictType() != "ObjStm") return nullptr;
  try {
    Decoded = &stream->Unfilter(kMaxStructureStreamSize);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return nullptr;
  }
  if (!Holder.FStreamIndex) {
    Holder.FStreamIndex = std::make_unique<TObjectStreamIndex>();
    ReadStreamIndex(*this, *stream, *Decoded, *Holder.FStreamIndex);
  }
  return Holder.FStreamIndex.get();
}

bool TPDFDocument::GetCompressedObjectData(TPDFIndirectObject& IndirectObject, std::string_view& Data) {
  TPDFIndirectObject* holder = LookupIndirectObject(IndirectObject.FObjStrNum, 0);
  if (!holder || holder == &IndirectObject) return false;
  const AnsiString* decoded = nullptr;
  if (!ObjectStreamIndex(*holder, decoded)) return false;
  const TObjectStreamIndex& index = *holder->FStreamIndex;
  const int64_t i = IndirectObject.FObjStrIndex;
  if (!index.Valid || i < 0 || i >= static_cast<int64_t>(index.Members.size())) return false;
  const auto& [num, off] = index.Members[static_cast<size_t>(i)];
  if (num != IndirectObject.FObjectNumber || off == kNoNumber) return false;
  const int64_t size = static_cast<int64_t>(decoded->size());
  const int64_t start = index.First + off;
  if (off < 0 || start > size) return false;
  // It ends where the next member starts, or with the decoded bytes; slices stay inside them.
  int64_t end = size;
  if (i + 1 < static_cast<int64_t>(index.Members.size())) {
    int64_t next = index.Members[static_cast<size_t>(i + 1)].second;
    if (next != kNoNumber && index.First + next >= start && index.First + next <= size) end = index.First + next;
  }
  Data = std::string_view(*decoded).substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
  return true;
}

}  // namespace vx
