#include "core/uGlobals.h"

namespace vx {

TLumarexStatus GpStatusToStatus(int32_t Status) {
  switch (Status) {
    case 0: return TLumarexStatus::lxOK;
    case 1: return TLumarexStatus::lxGenericError;
    case 2: return TLumarexStatus::lxInvalidParameter;
    case 3: return TLumarexStatus::lxOutOfMemory;
    default: return TLumarexStatus::lxUnknownError;
  }
}

}  // namespace vx
