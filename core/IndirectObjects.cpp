// Indirect objects: the table by object number, lazy decoding and the text of an object.
#include <algorithm>
#include <utility>

#include "core/uPDFParser.h"

namespace vx {

namespace {

// Deepest nesting of decodes that start one another (an object stream whose own data needs
// another object stream, and so on).
constexpr int kMaxDecodeDepth = 64;

// The header of an object lies at the start of its text; this much of it is examined.
constexpr size_t kHeaderWindow = 1024;

// Whether the dictionary that ends before the 1-based End of Data is a stream's: the keyword
// "stream" follows it after white space and comments, or (for a dictionary whose text is
// damaged) comes before the object's "endobj" and before any further object header.
bool StreamKeywordFollows(std::string_view data, int64_t end) {
  const int64_t size = static_cast<int64_t>(data.size());
  SkipWhiteAndComments(end, size + 1, data.data());
  if (end < 1 || end > size) return false;
  const std::string_view rest = data.substr(static_cast<size_t>(end - 1));
  if (rest.starts_with("stream")) return true;
  const size_t npos = std::string_view::npos;
  const size_t stream = rest.find("stream");
  if (stream == npos) return false;
  const std::string_view before = rest.substr(0, stream);
  return before.find("endobj") == npos && before.find(" obj") == npos;
}

}  // namespace

TPDFIndirectObject::TPDFIndirectObject(TPDFDocument* Parent, int32_t ObjPos, int32_t DataLength, int32_t ObjNum,
                                       int32_t GenNum, bool Compact, int32_t ObjStrNum, int32_t ObjStrIndex)
    : FPDFDocument(Parent),
      FObjectNumber(ObjNum),
      FObjectGenerationNumber(GenNum),
      FPosition(ObjPos),
      FDataLength(DataLength),
      FObjStrNum(ObjStrNum),
      FObjStrIndex(ObjStrIndex),
      FCompact(Compact) {}

TPDFObject* TPDFIndirectObject::GetObject() {
  if (!FDecoded) DecodeObject();
  return FDecoded ? FObject : nullptr;
}

void TPDFIndirectObject::DecodeObject() {
  TPDFDocument* doc = FPDFDocument;
  if (FDecoded || FDecoding || !doc || doc->FDecodeDepth >= kMaxDecodeDepth) return;
  struct Guard {
    TPDFIndirectObject& io;
    Guard(TPDFIndirectObject& o) : io(o) {
      io.FDecoding = true;
      ++io.FPDFDocument->FDecodeDepth;
    }
    ~Guard() {
      io.FDecoding = false;
      --io.FPDFDocument->FDecodeDepth;
    }
  } guard(*this);

  std::string_view data;
  AnsiString storage;
  if (!doc->GetObjectData(*this, data, storage)) return;
  doc->FLastState = TLumarexStatus::lxOK;
  int64_t end = 1;
  TPDFObject* result = data.empty() ? nullptr : doc->ParseObject(data, static_cast<int64_t>(data.size()), end);
  if (!result) return;
  // Only a "stream" keyword right after the dictionary makes a stream: the text may run on
  // into objects that no cross-reference lists, streams among them.
  if (doc->FLastState == TLumarexStatus::lxOK && IsDictionary(result) && StreamKeywordFollows(data, end)) {
    auto* dict = static_cast<TPDFDictionary*>(result);
    const std::string_view tail = data.substr(static_cast<size_t>(end - 1));
    int64_t start = 0, len = 0;
    if (CheckStreamData(dict, tail, start, len)) {
      start += end - 1;
      size_t from = std::min(static_cast<size_t>(std::max<int64_t>(start - 1, 0)), data.size());
      size_t n = std::min(static_cast<size_t>(std::max<int64_t>(len, 0)), data.size() - from);
      // Bytes inside the document's own source are viewed, not copied; others (an object
      // stream's decoded bytes, a read from a kept stream) are owned.
      const std::string_view raw = data.substr(from, n);
      TPDFStream* stream = nullptr;
      if (doc->InMemorySource(raw)) {
        stream = doc->CreateObjectStream({});
        stream->SetSourceView(doc->FPDFStringData, raw);
      } else {
        stream = doc->CreateObjectStream(AnsiString(raw));
      }
      stream->FDictionary->SetDict(dict);
      result = stream;
    }
  }
  if (doc->FLastState != TLumarexStatus::lxOK) return;
  FObject = result;
  if (FCompact) FUnencrypted = true;  // its bytes were decrypted with its object stream
  FDecoded = true;
  result->FRefObjNum = FObjectNumber;
  result->FRefGenNum = FObjectGenerationNumber;
}

void TPDFIndirectObject::Unencrypt() {
  if (FUnencrypted) return;
  TPDFObject* obj = GetObject();
  if (FUnencrypted || !obj) return;  // a compressed object came out of its decrypted stream
  FPDFDocument->DecryptIndirectObject(*this);
  FUnencrypted = true;
}

const TPDFIndirectObjectEntry* TPDFDocument::IndirectObjectEntry(int32_t ObjNum) const {
  if (ObjNum < 1 || ObjNum > FIndirectObjectHigh) return nullptr;
  if (static_cast<size_t>(ObjNum) <= FIndirectObjects.size()) return &FIndirectObjects[static_cast<size_t>(ObjNum) - 1];
  auto it = FIndirectObjectsOverflow.find(ObjNum);
  return it == FIndirectObjectsOverflow.end() ? nullptr : &it->second;
}

TPDFIndirectObjectEntry* TPDFDocument::IndirectObjectEntry(int32_t ObjNum) {
  return const_cast<TPDFIndirectObjectEntry*>(std::as_const(*this).IndirectObjectEntry(ObjNum));
}

TPDFIndirectObject* TPDFDocument::LookupIndirectObject(int32_t ObjNum, int32_t ObjGenNum) const {
  const TPDFIndirectObjectEntry* entry = IndirectObjectEntry(ObjNum);
  if (!entry) return nullptr;
  for (const auto& io : entry->IndirectObject)
    if (io->FObjectGenerationNumber == ObjGenNum) return io.get();
  return nullptr;
}

TLumarexStatus TPDFDocument::CollectIndirectObject(std::unique_ptr<TPDFIndirectObject> IndirectObject) {
  if (!IndirectObject) return TLumarexStatus::lxInvalidParameter;
  const int32_t num = IndirectObject->FObjectNumber;
  if (num <= 0) {
    ShowError("CollectIndirectObject error. Trying to collect object with invalid number:" + std::to_string(num));
    return TLumarexStatus::lxGenericError;
  }
  TPDFIndirectObjectEntry* entry = nullptr;
  try {
    FIndirectObjectHigh = std::max(FIndirectObjectHigh, num);
    // The table covers object numbers up to a bound that grows with what was collected; a
    // number beyond it goes to the overflow map.
    const int64_t bound = 65536 + 8 * static_cast<int64_t>(FIndirectObjectsCollected);
    if (static_cast<size_t>(num) > FIndirectObjects.size() && num <= bound) {
      int64_t high = FIndirectObjectHigh;
      int64_t length = high + (high > 10000 ? (high + 5) / 10 : 1000);
      length = std::min(std::max<int64_t>(length, num), bound);
      FIndirectObjects.resize(static_cast<size_t>(length));
      // Numbers that the table covers now leave the overflow map.
      for (auto it = FIndirectObjectsOverflow.begin(); it != FIndirectObjectsOverflow.end();) {
        if (static_cast<size_t>(it->first) <= FIndirectObjects.size()) {
          FIndirectObjects[static_cast<size_t>(it->first) - 1] = std::move(it->second);
          it = FIndirectObjectsOverflow.erase(it);
        } else {
          ++it;
        }
      }
    }
    entry = static_cast<size_t>(num) <= FIndirectObjects.size() ? &FIndirectObjects[static_cast<size_t>(num) - 1]
                                                                 : &FIndirectObjectsOverflow[num];
  } catch (const std::bad_alloc& e) {
    ShowError(std::string("PDF parsing error code AllocateIndirectObjects:") + e.what());
    return TLumarexStatus::lxOutOfMemory;
  }
  for (auto& existing : entry->IndirectObject) {
    if (existing->FObjectGenerationNumber == IndirectObject->FObjectGenerationNumber) {
      ShowError("Indirect object is replaced by latest found. ObjNum: " + std::to_string(num) +
                ". ObjGen: " + std::to_string(IndirectObject->FObjectGenerationNumber));
      existing = std::move(IndirectObject);
      return TLumarexStatus::lxOK;
    }
  }
  entry->IndirectObject.push_back(std::move(IndirectObject));
  ++FIndirectObjectsCollected;
  return TLumarexStatus::lxOK;
}

bool TPDFDocument::GetObjectData(TPDFIndirectObject& IndirectObject, AnsiString& Data) {
  std::string_view view;
  AnsiString storage;
  if (!GetObjectData(IndirectObject, view, storage)) return false;
  Data.assign(view);
  return true;
}

bool TPDFDocument::GetObjectData(TPDFIndirectObject& IndirectObject, std::string_view& Data, AnsiString& Storage) {
  if (IndirectObject.FCompact) return GetCompressedObjectData(IndirectObject, Data);
  if (IndirectObject.FPosition <= 0) return false;
  const int32_t num = IndirectObject.FObjectNumber, gen = IndirectObject.FObjectGenerationNumber;
  if (!FObjectsRescanned) {
    if (ReadObjectData(IndirectObject, Data, Storage)) return true;
    ShowError(std::string_view("Rescan document for dislocated objects"));
    RescanObjectPositions();
  }
  // After a rescan the last header of the file counts; an object that the line-based rescan
  // could not see is still read at its cross-reference position.
  if (ReadObjectByPosition(num, gen, Data, Storage)) return true;
  return ReadObjectData(IndirectObject, Data, Storage);
}

bool TPDFDocument::ReadObjectData(const TPDFIndirectObject& IndirectObject, std::string_view& Data,
                                  AnsiString& Storage) {
  int64_t pos = IndirectObject.FPosition;
  const int64_t want = static_cast<int64_t>(IndirectObject.FDataLength) + 1;
  // Leading white space (more than one byte of it) is passed over; the text keeps its length.
  int64_t lead = 0;
  for (;;) {
    std::string_view v = SourceView(pos + lead, 4096, Storage);
    size_t k = 0;
    while (k < v.size() && IsPDFWhiteSpace(static_cast<unsigned char>(v[k]))) ++k;
    lead += static_cast<int64_t>(k);
    if (k < v.size() || v.empty()) break;
  }
  if (lead > 1) pos += lead;
  std::string_view text = SourceView(pos, want, Storage);
  int32_t num = 0, gen = 0;
  int32_t header = ParseObjectHeader(text.substr(0, std::min(text.size(), kHeaderWindow)), num, gen);
  if (header <= 0 || num != IndirectObject.FObjectNumber || gen != IndirectObject.FObjectGenerationNumber)
    return false;
  Data = text.substr(static_cast<size_t>(header));
  return true;
}

}  // namespace vx
