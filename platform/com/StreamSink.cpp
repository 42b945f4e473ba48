/*
 * Passes encoded bytes to a client's stream in pieces of at most 1 GiB, so that each count fits a
 * ULONG. The first failure is kept, and later writes return false without calling the stream.
 */
#include "platform/com/StreamSink.h"

#include "platform/com/ForeignCall.h"

namespace vx::com {

VX_FOREIGN_COM_CALL bool TIStreamSink::Write(const void* Data, size_t Size) {
  if (FResult != VXL_S_OK) return false;
  const auto* p = static_cast<const uint8_t*>(Data);
  while (Size > 0) {
    const ULONG chunk = Size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(Size);
    ULONG written = 0;
    const HRESULT hr = FStream->Write(p, chunk, &written);
    // A short count fails even when the call reports success.
    if (hr < 0 || written != chunk) {
      FResult = hr < 0 ? hr : static_cast<HRESULT>(0x80030070);  // STG_E_MEDIUMFULL
      return false;
    }
    p += chunk;
    Size -= chunk;
  }
  return true;
}

}  // namespace vx::com
