// Loading a document: the source bytes, the header, startxref, the load order and its retry.
#include <algorithm>
#include <functional>
#include <limits>

#include "core/AnsiStr.h"
#include "core/XRefScan.h"
#include "core/uPDFParser.h"
#include "platform/Streams.h"

namespace vx {

namespace {

constexpr int64_t kHeaderWindow = 2048;
constexpr int64_t kMaxSourceSize = std::numeric_limits<int32_t>::max();

// A decimal integer with an optional sign, in the 32-bit range; 0 when it is not one.
int64_t IntegerOrZero(std::string_view s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= s.size()) return 0;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (!IsDigit(static_cast<unsigned char>(s[i]))) return 0;
    v = v * 10 + (s[i] - '0');
    if (v > kMaxSourceSize + 1) return 0;
  }
  v = negative ? -v : v;
  return v > kMaxSourceSize || v < -kMaxSourceSize - 1 ? 0 : v;
}

}  // namespace

TLumarexStatus TPDFDocument::LoadPDF(TStream* Stream) {
  FObjectsPositions.clear();
  FObjectsPositionIndex.clear();
  FObjectsRescanned = false;
  if (!Stream) return TLumarexStatus::lxInvalidParameter;
  FPDFSize = Stream->Size();
  if (FPDFSize >= kMemorySourceLimit) {
    FPDFStreamData = Stream;
    FPDFSource = TPDFSource::scFileStream;
    FPDFStringData.reset();
  } else {
    FPDFStreamData = nullptr;
    FPDFSource = TPDFSource::scMemoryString;
    FPDFStringData.reset();
    Stream->SetPosition(0);
    auto bytes = std::make_shared<AnsiString>(static_cast<size_t>(std::max<int64_t>(FPDFSize, 0)), '\0');
    Stream->ReadBuffer(bytes->data(), FPDFSize);
    FPDFStringData = std::move(bytes);
  }
  return LoadSource();
}

TLumarexStatus TPDFDocument::LoadPDF(AnsiString PDFStr) {
  FObjectsPositions.clear();
  FObjectsPositionIndex.clear();
  FObjectsRescanned = false;
  FPDFSize = static_cast<int64_t>(PDFStr.size());
  FPDFSource = TPDFSource::scMemoryString;
  FPDFStreamData = nullptr;
  FPDFStringData = std::make_shared<const AnsiString>(std::move(PDFStr));
  return LoadSource();
}

TLumarexStatus TPDFDocument::LoadSource() {
  TLumarexStatus status = TLumarexStatus::lxGenericError;
  // Offsets of entries are 32-bit: larger sources are refused rather than misread.
  if (FPDFSize <= kMaxSourceSize && ReadHeader()) status = LoadStructure();
  // Encryption that cannot be undone fails the load rather than show ciphertext as text.
  if (status == TLumarexStatus::lxOK) IsEncrypted();
  if (status == TLumarexStatus::lxOK && !FEncryptUnusable.empty()) {
    ShowError("Encrypted document not supported: " + FEncryptUnusable);
    status = TLumarexStatus::lxGenericError;
  }
  if (status != TLumarexStatus::lxOK) FPDFStringData.reset();
  return status;
}

std::string_view TPDFDocument::SourceView(int64_t Position, int64_t Count, AnsiString& Buffer) {
  if (Position < 0) Position = 0;
  if (Count <= 0 || Position >= FPDFSize) return {};
  Count = std::min(Count, FPDFSize - Position);
  if (FPDFSource == TPDFSource::scMemoryString) {
    if (!FPDFStringData) return {};
    std::string_view all(*FPDFStringData);
    if (Position >= static_cast<int64_t>(all.size())) return {};
    return all.substr(static_cast<size_t>(Position), static_cast<size_t>(Count));
  }
  Buffer = ReadSourceData(Position, Count);
  return Buffer;
}

AnsiString TPDFDocument::ReadSourceData(int64_t Position, int64_t Count) {
  if (Position < 0) Position = 0;
  if (Count <= 0 || Position >= FPDFSize) return {};
  Count = std::min(Count, FPDFSize - Position);
  if (FPDFSource == TPDFSource::scMemoryString)
    return FPDFStringData ? Copy(*FPDFStringData, Position + 1, Count) : AnsiString();
  if (!FPDFStreamData) return {};
  if (FPDFStreamData->Seek(Position, TSeekOrigin::soBeginning) != Position)
    throw Exception("Program failed to navigate to the required stream position");
  AnsiString out(static_cast<size_t>(Count), '\0');
  FPDFStreamData->ReadBuffer(out.data(), Count);
  return out;
}

bool TPDFDocument::InMemorySource(std::string_view Bytes) const {
  if (FPDFSource != TPDFSource::scMemoryString || !FPDFStringData || Bytes.empty()) return false;
  const std::less_equal<const char*> le;
  const char* begin = FPDFStringData->data();
  const char* end = begin + FPDFStringData->size();
  return le(begin, Bytes.data()) && le(Bytes.data() + Bytes.size(), end);
}

int64_t TPDFDocument::FindLastInSource(std::string_view Pattern, int64_t Last) {
  const int64_t n = static_cast<int64_t>(Pattern.size());
  Last = std::min(Last, FPDFSize - n);
  if (Last < 0 || n == 0) return -1;
  if (FPDFSource == TPDFSource::scMemoryString) {
    if (!FPDFStringData) return -1;
    size_t p = xref::FindLast(*FPDFStringData, Pattern, static_cast<size_t>(Last));
    return p == std::string_view::npos ? -1 : static_cast<int64_t>(p);
  }
  // Backwards in blocks that overlap by the pattern's length.
  constexpr int64_t kBlock = 1 << 16;
  AnsiString buffer;
  int64_t end = Last + n;  // exclusive end of the bytes that may hold a match
  while (end >= n) {
    int64_t start = std::max<int64_t>(0, end - kBlock);
    std::string_view block = SourceView(start, end - start, buffer);
    size_t p = xref::FindLast(block, Pattern);
    if (p != std::string_view::npos) return start + static_cast<int64_t>(p);
    if (start == 0) break;
    end = start + n - 1;
  }
  return -1;
}

bool TPDFDocument::ReadHeader() {
  AnsiString buffer;
  std::string_view head = SourceView(0, kHeaderWindow, buffer);
  size_t p = head.find("%PDF-");
  if (p == std::string_view::npos || p + 5 >= head.size()) return false;
  std::string_view after = head.substr(p + 5, 10);
  size_t n = 0;
  while (n < after.size() && (IsDigit(static_cast<unsigned char>(after[n])) || after[n] == '.')) ++n;
  FVersion.assign(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(n));
  return true;
}

int64_t TPDFDocument::FindStartXref() {
  int64_t eof = FindLastInSource("%%EOF", FPDFSize - 5);
  if (eof <= 0) {
    ShowError(std::string_view("%%EOF not found !!"));
    eof = FPDFSize;
  }
  int64_t at = FindLastInSource("startxref", eof - 10);
  if (at <= 0) {
    ShowError(std::string_view("startxref not found !!"));
    return 0;
  }
  // White space, then the digits; the last byte of the source is never taken.
  AnsiString buffer;
  int64_t p = at + 9;
  const int64_t limit = FPDFSize - 1;
  while (p < limit) {
    std::string_view v = SourceView(p, std::min<int64_t>(4096, limit - p), buffer);
    size_t k = 0;
    while (k < v.size() && IsPDFWhiteSpace(static_cast<unsigned char>(v[k]))) ++k;
    p += static_cast<int64_t>(k);
    if (k < v.size() || v.empty()) break;
  }
  std::string_view v = SourceView(p, 24, buffer);
  if (v.empty()) return 0;
  size_t n = 1;
  while (n < v.size() && p + static_cast<int64_t>(n) < limit && IsDigit(static_cast<unsigned char>(v[n]))) ++n;
  return IntegerOrZero(v.substr(0, n));
}

TLumarexStatus TPDFDocument::LoadStructure() {
  FTrailer = nullptr;
  const int64_t offset = FForceXrefRecover ? 0 : FindStartXref();
  TLumarexStatus status = ReadXRef(offset);
  if (status != TLumarexStatus::lxOK) {
    ShowError(std::string_view("Trying to repair Xref"));
    status = RebuildXRef();
    if (status == TLumarexStatus::lxOK) FXRefAccessMode = TPDFXRefAccessMode::xrCorrupted;
  }
  if (status != TLumarexStatus::lxOK) return status;

  BuildIndirectObjects();
  if (FXRefAccessMode == TPDFXRefAccessMode::xrCorrupted) {
    // The scan sees neither a trailer kept in a cross-reference stream nor the objects inside
    // object streams.
    if (!FTrailer || !FTrailer->FindValueByKeyName("Root", false)) FindTrailerInObjects();
    CollectObjectStreamMembers();
    FRootObject = nullptr;
    if (!GetRootObject() && !(IsEncrypted() && RootAwaitsPassword())) FindTrailerInObjects();
  }

  GetRootObject();
  status = FLastState;
  // The catalogue of an encrypted document may lie in an object stream, which stays closed
  // until the password is known; it is looked up again then.
  if (status != TLumarexStatus::lxOK && IsEncrypted() && RootAwaitsPassword()) status = TLumarexStatus::lxOK;
  if (status == TLumarexStatus::lxOK && !IsEncrypted()) status = LoadPages(false);

  if (status != TLumarexStatus::lxOK && !FForceXrefRecover &&
      FXRefAccessMode != TPDFXRefAccessMode::xrCorrupted) {
    FForceXrefRecover = true;
    ResetDocument();
    status = LoadStructure();
  }
  return status;
}

bool TPDFDocument::RootAwaitsPassword() {
  TPDFObject* ref = FTrailer ? FTrailer->FindValueByKeyName("Root", false) : nullptr;
  if (!IsReference(ref)) return false;
  TPDFIndirectObject* io = LookupIndirectObject(ref->FRefObjNum, ref->FRefGenNum);
  return io && io->IsCompact() && !DecryptionKeyKnown();
}

void TPDFDocument::BuildIndirectObjects() {
  const std::vector<TXRefEntry>& entries = FXRefEntries.Entries();
  const size_t count = entries.size();
  const bool rebuilt = FXRefAccessMode == TPDFXRefAccessMode::xrCorrupted;
  auto key = [](const TXRefEntry& e) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(e.ObjectNumber)) << 32) |
           static_cast<uint32_t>(e.ObjectGenerationNumber);
  };
  auto replaced = [](const TXRefEntry& e) {
    ShowError("Indirect object is replaced by latest found. ObjNum: " + std::to_string(e.ObjectNumber) +
              ". ObjGen: " + std::to_string(e.ObjectGenerationNumber));
  };

  // Entries in ascending order of position (compressed ones, at 0, first); equal positions
  // keep their reading order.
  std::vector<uint32_t> byPosition(count);
  for (size_t i = 0; i < count; ++i) byPosition[i] = static_cast<uint32_t>(i);
  std::stable_sort(byPosition.begin(), byPosition.end(),
                   [&](uint32_t a, uint32_t b) { return entries[a].ObjPos < entries[b].ObjPos; });

  // One entry per object and generation. Read sections: the newest section's entry wins, and
  // an entry in use without a position does not hide an older one. A rebuild has no sections:
  // the header found last in the file wins.
  std::unordered_map<uint64_t, uint32_t> chosen;
  chosen.reserve(count);
  if (rebuilt) {
    for (uint32_t i : byPosition) {
      auto [it, fresh] = chosen.try_emplace(key(entries[i]), i);
      if (!fresh) {
        replaced(entries[i]);
        it->second = i;
      }
    }
  } else {
    for (uint32_t i = 0; i < count; ++i) {
      const TXRefEntry& e = entries[i];
      if (!e.Compact && e.ObjPos <= 0) continue;
      auto [it, fresh] = chosen.try_emplace(key(e), i);
      if (!fresh) replaced(entries[it->second]);
    }
  }

  // The data of an object runs up to the next position in the file that any entry names.
  std::vector<int32_t> starts;
  starts.reserve(count);
  for (const TXRefEntry& e : entries)
    if (!e.Compact && e.ObjPos > 0) starts.push_back(e.ObjPos);
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());

  for (uint32_t i : byPosition) {
    const TXRefEntry& e = entries[i];
    auto it = chosen.find(key(e));
    if (it == chosen.end() || it->second != i) continue;
    int64_t length = 0;
    if (!e.Compact) {
      auto next = std::upper_bound(starts.begin(), starts.end(), e.ObjPos);
      int64_t end = next == starts.end() ? FPDFSize : std::min<int64_t>(*next, FPDFSize);
      length = std::max<int64_t>(0, end - e.ObjPos);
    }
    auto io = std::make_unique<TPDFIndirectObject>(this, e.Compact ? 0 : e.ObjPos, static_cast<int32_t>(length),
                                                   e.ObjectNumber, e.ObjectGenerationNumber, e.Compact,
                                                   e.ObjStrNum, e.ObjStrIndex);
    CollectIndirectObject(std::move(io));
  }
}

void TPDFDocument::ResetDocument() {
  ReleaseDocument(true);
  FLastState = TLumarexStatus::lxOK;
  FTrailer = CreateObjectDictionary();
}

void TPDFDocument::ReleaseLoading(bool KeepSource) {
  FIndirectObjects.clear();
  FIndirectObjects.shrink_to_fit();
  FIndirectObjectsOverflow.clear();
  FIndirectObjectHigh = 0;
  FIndirectObjectsCollected = 0;
  FXRefEntries.Clear();
  FXRefAccessMode = TPDFXRefAccessMode::xrUnknown;
  FRootObject = nullptr;
  FDecodeDepth = 0;
  if (!KeepSource) {
    FPDFSize = 0;
    FPDFStreamData = nullptr;
    FPDFStringData.reset();
  }
}

TPDFDictionary* TPDFDocument::GetRootObject() {
  FLastState = TLumarexStatus::lxOK;
  if (!FRootObject) {
    FRootObject = FTrailer ? AsDictionary(FTrailer->FindValueByKeyName("Root", true)) : nullptr;
    if (!FRootObject) FLastState = TLumarexStatus::lxGenericError;
  }
  return FRootObject;
}

TLumarexStatus TPDFDocument::LoadPages(bool CreateEmpty) {
  TPDFDictionary* root = GetRootObject();
  TPDFDictionary* pagesDict = root ? AsDictionary(root->FindValueByKeyName("Pages", true)) : nullptr;
  if (pagesDict) {
    FPages.reset(CreatePages(this, pagesDict));
    return TLumarexStatus::lxOK;
  }
  if (CreateEmpty) FPages.reset(CreatePages(this, nullptr));
  return TLumarexStatus::lxGenericError;
}

}  // namespace vx
