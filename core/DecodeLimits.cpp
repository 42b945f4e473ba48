#include "core/DecodeLimits.h"

#include <string>

#include "core/uGlobals.h"

namespace vx {

namespace {
thread_local uint64_t tLimitHits = 0;
}  // namespace

void ReportDecodeLimit(std::string_view Decoder, size_t Limit) {
  ++tLimitHits;
  std::string msg(Decoder);
  msg += ": decoded data exceeds the limit of ";
  msg += std::to_string(Limit);
  msg += " bytes; the rest is dropped.";
  ShowError(msg);
}

uint64_t DecodeLimitHits() { return tLimitHits; }

}  // namespace vx
