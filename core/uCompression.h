// Stream decoders: Flate, LZW, the TIFF and PNG predictors, and RunLength.
// Each works on a whole byte string and returns a new one; none keeps state between calls.
// Damaged data never raises: the decoders return what they could decode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/DecodeLimits.h"
#include "core/uGlobals.h"

namespace vx {

struct TFlateDecodeParameters {
  int32_t Predictor = 1;
  int32_t Colors = 1;
  int32_t BitsPerComponent = 8;
  int32_t Columns = 1;
};

struct TLZWDecodeParameters {
  int32_t Predictor = 1;
  int32_t Colors = 1;
  int32_t BitsPerComponent = 8;
  int32_t Columns = 1;
  int32_t EarlyChange = 1;
};

inline void InitFlateDecodeParameters(TFlateDecodeParameters& Params) { Params = {}; }
inline void InitLZWDecodeParameters(TLZWDecodeParameters& Params) { Params = {}; }

// Inflates Data (zlib format) and undoes the predictor when Predictor is not 1.
AnsiString DecodeFlate(std::string_view Data, const TFlateDecodeParameters& Params,
                       size_t MaxOutput = kMaxDecodedStreamSize);

// "" for empty Data, otherwise the tolerant inflate of Data with no size estimate.
AnsiString InflateString(std::string_view Data, size_t MaxOutput = kMaxDecodedStreamSize);

// Undoes a TIFF (2; 8 bits; 1, 3 or 4 colours) or PNG (10 and above; 1, 2, 4, 8 or 16 bits) predictor.
// Any other configuration is reported and the data is returned unchanged.
AnsiString PredictorProcess(AnsiString Data, int32_t Columns, int32_t Predictor, int32_t BitsPerComponent,
                            int32_t Colors);

// The RunLengthDecode filter. Output stops at MaxOutput bytes, which is reported.
AnsiString DecodeRunLength(std::string_view Data, size_t MaxOutput = kMaxDecodedStreamSize);

// LZW as PDF and TIFF use it: codes most significant bit first, 9 to 12 bits wide,
// 256 clears the dictionary and 257 ends the data.
class TLZWDecoder {
 public:
  TLZWDecoder() = default;

  // The width grows one code early (EarlyChange 1).
  AnsiString DecompressEarly(std::string_view Input, const TLZWDecodeParameters& Params,
                             size_t MaxOutput = kMaxDecodedStreamSize);
  // The width grows when the dictionary fills the current width (EarlyChange 0).
  AnsiString DecompressNotEarly(std::string_view Input, const TLZWDecodeParameters& Params,
                                size_t MaxOutput = kMaxDecodedStreamSize);

 private:
  // A dictionary string: every string past the single bytes is a run of bytes already output.
  struct TEntry {
    uint32_t Offset = 0;
    uint32_t Len = 0;
  };

  AnsiString Decompress(std::string_view Input, bool Early, const TLZWDecodeParameters& Params, size_t MaxOutput);
  void Reset(bool Early);
  void ResetCodeSize();
  int32_t ReadCode();
  bool Reserve(size_t Count);

  AnsiString FOutput;  // FOutputLen bytes used
  size_t FOutputLen = 0;
  size_t FMaxOutput = 0;
  bool FLimited = false;
  bool FEarly = true;
  int32_t FInitialCodeSize = 9;
  int32_t FCodeSize = 9;
  std::string_view FInput;
  size_t FInputPos = 0;  // byte of the next code (0-based)
  int32_t FBitPos = 0;   // bits of that byte already consumed
  int32_t FBitMask = 511;
  int32_t FEOICode = 257;
  int32_t FClearCode = 256;
  int32_t FNextCode = 258;
  int32_t FChangeCode = 510;
  std::array<TEntry, 4096> FDictionary{};
};

}  // namespace vx

namespace vx {

// The decoded bytes of an image's /JBIG2Globals stream ('' when it has none).
struct TJBIG2DecodeParameters {
  AnsiString JBIG2Globals;
};

// Decodes the JBIG2 page in Data (embedded stream, with the globals segments in Globals) and
// writes it to Output as a binary PBM: "P4\n<w> <h>\n" then rows of ⌈w/8⌉ bytes, 1 for black.
// 0 when a page came out and was written, 1 otherwise. Decodes run one at a time under the lock
// "JBig2Decode"; the decoder's memory is capped at MaxJBIG2Memory bytes.
inline constexpr size_t kMaxJBIG2Memory = size_t(512) << 20;
uint16_t JBig2Decode(std::string_view Data, std::string_view Globals, AnsiString& Output);

}  // namespace vx
