// The library's zlib wrapper: the tolerant inflate loop and its exceptions.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/DecodeLimits.h"
#include "core/uGlobals.h"

namespace vx {

class EZLibError : public Exception {
 public:
  EZLibError(int Code, const std::string& Msg) : Exception(Msg), FErrorCode(Code) {}
  int ErrorCode() const { return FErrorCode; }

 private:
  int FErrorCode;
};

class EZDecompressionError : public EZLibError {
 public:
  using EZLibError::EZLibError;
};

// Inflates zlib-format data (header and Adler-32 trailer). A truncated or corrupt stream yields
// what was decoded before the damage, data that is not a zlib stream yields "", and nothing is
// raised for either. OutEstimate (0: none) sizes the first buffer. Output stops at MaxOutput
// bytes, which is reported. Raises EZDecompressionError only when zlib fails to release its state.
AnsiString InflateBuffer(std::string_view InBuffer, size_t OutEstimate = 0,
                         size_t MaxOutput = kMaxDecodedStreamSize);

}  // namespace vx
