#include <algorithm>
#include <cstring>

#include "core/uCompression.h"

namespace vx {

namespace {
constexpr int32_t kMaxCodeSize = 12;
constexpr int32_t kLastSlot = 4095;
}  // namespace

void TLZWDecoder::ResetCodeSize() {
  FCodeSize = FInitialCodeSize;
  FBitMask = (1 << FCodeSize) - 1;
  FChangeCode = FEarly ? FBitMask - 1 : FBitMask;
}

void TLZWDecoder::Reset(bool Early) {
  FEarly = Early;
  FOutput.assign(4096, '\0');
  FOutputLen = 0;
  FLimited = false;
  FInputPos = 0;
  FBitPos = 0;
  FClearCode = 256;
  FEOICode = 257;
  FNextCode = 258;
  ResetCodeSize();
  FDictionary.fill(TEntry{});
}

// The next code, most significant bit first. A code that does not fit wholly in the data
// reads as the end-of-data code: it can only be the zero padding of the last byte.
int32_t TLZWDecoder::ReadCode() {
  const size_t n = FInput.size();
  if (FInputPos >= n || (n - FInputPos) * 8 < size_t(FBitPos + FCodeSize)) return FEOICode;
  const auto* p = reinterpret_cast<const unsigned char*>(FInput.data()) + FInputPos;
  uint32_t w = uint32_t(p[0]) << 16;
  if (n - FInputPos > 1) w |= uint32_t(p[1]) << 8;
  if (n - FInputPos > 2) w |= p[2];
  const int32_t code = int32_t(w >> (24 - FBitPos - FCodeSize)) & FBitMask;
  FBitPos += FCodeSize;
  FInputPos += size_t(FBitPos >> 3);
  FBitPos &= 7;
  return code;
}

// Makes room for Count more output bytes; false (and a cut to the limit) past MaxOutput.
bool TLZWDecoder::Reserve(size_t Count) {
  if (Count > FMaxOutput - FOutputLen) {
    FLimited = true;
    return false;
  }
  const size_t need = FOutputLen + Count;
  if (need > FOutput.size()) {
    const size_t size = std::min(FMaxOutput, std::max(need, FOutput.size() + FOutput.size() / 2 + 4096));
    if (size > FOutput.capacity()) {
      // A string grown in place may double its capacity, past the limit: this one is made to size.
      AnsiString bigger;
      bigger.reserve(size);
      bigger.append(FOutput, 0, FOutputLen);
      FOutput.swap(bigger);
    }
    FOutput.resize(size);
  }
  return true;
}

AnsiString TLZWDecoder::Decompress(std::string_view Input, bool Early, const TLZWDecodeParameters& Params,
                                   size_t MaxOutput) {
  FInput = Input;
  FMaxOutput = std::min<size_t>(MaxOutput, UINT32_MAX);
  Reset(Early);

  // The string the previous code wrote sits at PrevPos, PrevLen bytes long; a new dictionary
  // string is that one and the byte after it, so it never has to be copied into the dictionary.
  size_t prevPos = 0, prevLen = 0;

  // Writes the string of Code (a single byte, or a run of the output) at the end of the output.
  auto emit = [&](int32_t code) {
    prevPos = FOutputLen;
    if (code < 256) {
      if (!Reserve(1)) return false;
      FOutput[FOutputLen++] = static_cast<char>(code);
      prevLen = 1;
    } else {
      const TEntry e = FDictionary[size_t(code)];
      if (!Reserve(e.Len)) return false;
      std::memcpy(FOutput.data() + FOutputLen, FOutput.data() + e.Offset, e.Len);
      FOutputLen += e.Len;
      prevLen = e.Len;
    }
    return true;
  };

  auto store = [&](size_t offset, size_t len) {
    FDictionary[size_t(FNextCode)] = TEntry{uint32_t(offset), uint32_t(len)};
    if (FNextCode == FChangeCode && FCodeSize < kMaxCodeSize) {
      ++FCodeSize;
      FBitMask = (1 << FCodeSize) - 1;
      FChangeCode = FEarly ? FBitMask - 1 : FBitMask;
    }
    if (FNextCode < kLastSlot) ++FNextCode;
  };

  int32_t code = ReadCode();
  if (code == FClearCode) code = ReadCode();
  bool ok = true;
  if (code != FEOICode) {
    // Only single bytes are defined yet; other codes write nothing.
    if (code < 256) {
      ok = emit(code);
    } else {
      prevPos = FOutputLen;
      prevLen = 0;
    }
    while (ok && (code = ReadCode()) != FEOICode) {
      if (code == FClearCode) {
        ResetCodeSize();
        FNextCode = 257;  // the next string lands in the unused slot 257
        prevPos = FOutputLen;
        prevLen = 0;
      } else if (code < FNextCode) {
        const size_t before = prevPos, beforeLen = prevLen;
        if (!(ok = emit(code))) break;
        if (prevLen > 0) store(before, beforeLen + 1);
      } else if (prevLen > 0) {
        // Not yet defined: the previous string and its own first byte.
        if (!(ok = Reserve(prevLen + 1))) break;
        char* out = FOutput.data();
        std::memcpy(out + FOutputLen, out + prevPos, prevLen);
        out[FOutputLen + prevLen] = out[prevPos];
        const size_t before = prevPos;
        prevPos = FOutputLen;
        FOutputLen += ++prevLen;
        store(before, prevLen);
      } else {
        // Nothing precedes it (first code after a clear): a stray code, skipped.
        prevPos = FOutputLen;
      }
    }
  }
  if (FLimited) ReportDecodeLimit("TLZWDecoder", FMaxOutput);

  AnsiString out = std::move(FOutput);
  FOutput.clear();
  out.resize(FOutputLen);
  FInput = {};
  if (Params.Predictor != 1)
    out = PredictorProcess(std::move(out), Params.Columns, Params.Predictor, Params.BitsPerComponent, Params.Colors);
  return out;
}

AnsiString TLZWDecoder::DecompressEarly(std::string_view Input, const TLZWDecodeParameters& Params, size_t MaxOutput) {
  return Decompress(Input, true, Params, MaxOutput);
}

AnsiString TLZWDecoder::DecompressNotEarly(std::string_view Input, const TLZWDecodeParameters& Params,
                                           size_t MaxOutput) {
  return Decompress(Input, false, Params, MaxOutput);
}

}  // namespace vx
