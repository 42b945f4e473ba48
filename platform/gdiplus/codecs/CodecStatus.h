// Statuses of the drawing layer for the results of the codec cores.
#pragma once

#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/codecs/CodecBuffers.h"

namespace vx::gdip::codecs {

inline Status StatusOf(const CodecResult& r) {
  switch (r.kind) {
    case CodecResult::Ok: return Ok;
    case CodecResult::OutOfMemory: return OutOfMemory;
    case CodecResult::WriteFailed: return Win32Error;
    case CodecResult::Unsupported: return InvalidParameter;
    case CodecResult::BadData: break;
  }
  return GenericError;
}

}  // namespace vx::gdip::codecs
