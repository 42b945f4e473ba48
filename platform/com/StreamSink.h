// Encoded bytes written into a client's IStream, keeping the stream's failure code.
#pragma once

#include <vexlarion/vxl_oleaut.h>

#include "platform/gdiplus/codecs/CodecBuffers.h"

namespace vx::com {

class TIStreamSink final : public gdip::codecs::ByteSink {
 public:
  explicit TIStreamSink(IStream* Stream) : FStream(Stream) {}
  bool Write(const void* Data, size_t Size) override;
  // S_OK, or the first failure of the stream (STG_E_MEDIUMFULL for a short write).
  HRESULT Result() const { return FResult; }

 private:
  IStream* FStream;
  HRESULT FResult = VXL_S_OK;
};

}  // namespace vx::com
