#include "platform/gdiplus/codecs/CodecBuffers.h"

namespace vx::gdip::codecs {

int32_t BitsPerPixel(ViewFormat f) {
  switch (f) {
    case ViewFormat::Indexed1: return 1;
    case ViewFormat::Indexed4: return 4;
    case ViewFormat::Indexed8: return 8;
    case ViewFormat::BGR24: return 24;
    case ViewFormat::BGRA32: return 32;
  }
  return 0;
}

}  // namespace vx::gdip::codecs
