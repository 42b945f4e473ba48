// IStream implementations of the platform layer and the TStream adapter over any IStream.
#pragma once

#include <atomic>
#include <string>

#include <vexlarion/vxl_com.h>

#include "platform/Streams.h"
#include "platform/com/ForeignCall.h"

namespace vx::com {

// The interface identifiers of IUnknown, ISequentialStream and IStream.
extern const VxlGUID IID_IUnknown;
extern const VxlGUID IID_ISequentialStream;
extern const VxlGUID IID_IStream;
bool IsEqualGUID(const VxlGUID& a, const VxlGUID& b);

// A reference-counted IStream over an owned, growable byte buffer.
IStream* CreateMemoryIStream(std::string data);

// The class library's OLE stream adapter: a TStream over an IStream, holding one reference.
class TOleStream : public TStream {
 public:
  VX_FOREIGN_COM_CALL explicit TOleStream(IStream* Stream);
  VX_FOREIGN_COM_CALL ~TOleStream() override;

  VX_FOREIGN_COM_CALL int64_t Read(void* Buffer, int64_t Count) override;
  VX_FOREIGN_COM_CALL int64_t Write(const void* Buffer, int64_t Count) override;
  VX_FOREIGN_COM_CALL int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  VX_FOREIGN_COM_CALL int64_t Size() override;
  VX_FOREIGN_COM_CALL void SetSize(int64_t NewSize) override;

 private:
  IStream* FStream;
};

}  // namespace vx::com
