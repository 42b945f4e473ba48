// TPDFStream::Unfilter: Flate, LZW (with their predictors), ASCII85, ASCIIHex and RunLength over
// the /Filter chain. The image codecs pass the bytes through: the image parser applies its own
// chain to the raw bytes.
#include "core/StreamFilterChain.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "core/uCompression.h"

namespace vx {

namespace {

std::atomic<TCryptFilterHook> gCryptFilterHook{nullptr};

enum class TFilterKind : uint8_t { fkFlate, fkLZW, fkASCII85, fkASCIIHex, fkRunLength, fkCrypt, fkPassThrough };

struct TFilterStep {
  TFilterKind Kind = TFilterKind::fkPassThrough;
  TPDFDictionary* Params = nullptr;
  TFlateDecodeParameters Flate;
  TLZWDecodeParameters LZW;
};

TFilterKind KindOf(std::string_view Name) {
  const AnsiString full = ExpandInlineImageName(Name);
  if (full == "FlateDecode") return TFilterKind::fkFlate;
  if (full == "LZWDecode") return TFilterKind::fkLZW;
  if (full == "ASCII85Decode") return TFilterKind::fkASCII85;
  if (full == "ASCIIHexDecode") return TFilterKind::fkASCIIHex;
  if (full == "RunLengthDecode") return TFilterKind::fkRunLength;
  if (full == "Crypt") return TFilterKind::fkCrypt;
  return TFilterKind::fkPassThrough;
}

// The filters of Dict in order, with their parameters read. Everything that may follow a
// reference happens here, before any byte is decoded.
std::vector<TFilterStep> CollectFilters(TPDFDictionary* Dict) {
  std::vector<TFilterStep> steps;
  if (!Dict) return steps;
  TPDFObject* filter = Dict->FindValueByKeyName("Filter", true);
  auto addName = [&](TPDFObject* name) {
    if (!IsName(name)) return;  // other items are skipped
    TFilterStep s;
    s.Kind = KindOf(name->FStrValue);
    steps.push_back(s);
  };
  if (IsName(filter)) {
    addName(filter);
  } else if (TPDFArray* names = AsArray(filter)) {
    for (int32_t i = 0; i < names->ItemCount(); ++i) addName(Dereference(names->GetArrayItem(i)));
  }
  if (steps.empty()) return steps;

  TPDFObject* parms = Dict->FindIndexByKeyName("DecodeParms") >= 0 ? Dict->FindValueByKeyName("DecodeParms", true)
                                                                    : Dict->FindValueByKeyName("DP", true);
  if (TPDFDictionary* one = AsDictionary(parms)) {
    steps[0].Params = one;
  } else if (TPDFArray* list = AsArray(parms)) {
    const int32_t n = std::min<int32_t>(list->ItemCount(), static_cast<int32_t>(steps.size()));
    for (int32_t i = 0; i < n; ++i) steps[size_t(i)].Params = AsDictionary(Dereference(list->GetArrayItem(i)));
  }

  for (TFilterStep& s : steps) {
    if (!s.Params) continue;
    auto read = [&](const char* key, int32_t& field) { field = s.Params->FindValueByKeyNameInt(key, true, field); };
    if (s.Kind == TFilterKind::fkFlate) {
      read("Colors", s.Flate.Colors);
      read("BitsPerComponent", s.Flate.BitsPerComponent);
      read("Columns", s.Flate.Columns);
      read("Predictor", s.Flate.Predictor);
    } else if (s.Kind == TFilterKind::fkLZW) {
      read("Colors", s.LZW.Colors);
      read("BitsPerComponent", s.LZW.BitsPerComponent);
      read("Columns", s.LZW.Columns);
      read("Predictor", s.LZW.Predictor);
      read("EarlyChange", s.LZW.EarlyChange);
    }
  }
  return steps;
}

// Streams being decoded on this thread: a chain that comes back to its own stream (through a
// reference in its parameters) finds nothing instead of decoding it twice at once.
thread_local std::vector<const TPDFStream*> tDecoding;

struct TDecodingGuard {
  explicit TDecodingGuard(const TPDFStream* s) { tDecoding.push_back(s); }
  ~TDecodingGuard() { tDecoding.pop_back(); }
  TDecodingGuard(const TDecodingGuard&) = delete;
  TDecodingGuard& operator=(const TDecodingGuard&) = delete;
};

}  // namespace

void SetCryptFilterHook(TCryptFilterHook Hook) { gCryptFilterHook.store(Hook); }

const AnsiString& TPDFStream::Unfilter(size_t MaxOutput) {
  if (FUnfiltred) return FUnfiltredValue;
  if (std::find(tDecoding.begin(), tDecoding.end(), this) != tDecoding.end()) {
    static const AnsiString kNothing;
    return kNothing;
  }
  TDecodingGuard guard(this);

  const std::vector<TFilterStep> steps = CollectFilters(FDictionary);
  if (FUnfiltred) return FUnfiltredValue;  // a reference read on the way decoded it already

  // The raw bytes stay in place until the whole chain has succeeded, so that a decoder that
  // raises leaves the stream as it was (and a later call raises again, not "succeeds").
  const uint64_t hitsBefore = DecodeLimitHits();
  AnsiString bytes;
  bool decoded = false;  // bytes holds the output of a filter; otherwise the raw bytes serve
  for (const TFilterStep& s : steps) {
    const std::string_view in = decoded ? std::string_view(bytes) : StrValue();
    switch (s.Kind) {
      case TFilterKind::fkFlate:
        bytes = DecodeFlate(in, s.Flate, MaxOutput);
        break;
      case TFilterKind::fkLZW: {
        TLZWDecoder lzw;
        bytes = s.LZW.EarlyChange == 1 ? lzw.DecompressEarly(in, s.LZW, MaxOutput)
                                     : lzw.DecompressNotEarly(in, s.LZW, MaxOutput);
        break;
      }
      case TFilterKind::fkASCII85:
        bytes = ASCII85Decode(in, MaxOutput);
        break;
      case TFilterKind::fkASCIIHex:
        bytes = DecodeASCIIHexStream(in);
        break;
      case TFilterKind::fkRunLength:
        bytes = DecodeRunLength(in, MaxOutput);
        break;
      case TFilterKind::fkCrypt:
        if (TCryptFilterHook hook = gCryptFilterHook.load()) {
          bytes = hook(*this, in, s.Params);
          break;
        }
        continue;
      case TFilterKind::fkPassThrough:
        continue;
    }
    decoded = true;
  }

  FDecodeCut = DecodeLimitHits() != hitsBefore;
  FRawKept = decoded && FKeepRaw;
  if (decoded)
    FUnfiltredValue = std::move(bytes);
  else if (FRawSource)
    FUnfiltredValue.assign(FRawView);
  else
    FUnfiltredValue = std::move(FStrValue);
  if (!FRawKept) DropRaw();  // the raw bytes are released once decoded
  FUnfiltred = true;
  return FUnfiltredValue;
}

bool TPDFStream::ReleaseDecoded() {
  if (!FUnfiltred || !FRawKept) return false;
  FreeString(FUnfiltredValue);
  FUnfiltred = false;
  FDecodeCut = false;
  FRawKept = false;
  return true;
}

}  // namespace vx
