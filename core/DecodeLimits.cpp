#include "core/DecodeLimits.h"

#include <string>

#include "core/uGlobals.h"

namespace vx {

void ReportDecodeLimit(std::string_view Decoder, size_t Limit) {
  std::string msg(Decoder);
  msg += ": decoded data exceeds the limit of ";
  msg += std::to_string(Limit);
  msg += " bytes; the rest is dropped.";
  ShowError(msg);
}

}  // namespace vx
