// PNG files through libpng.
#pragma once

#include "platform/gdiplus/codecs/CodecBuffers.h"

namespace vx::gdip::codecs {

// Indexed views become palette images (with tRNS when an entry is not opaque), BGR24 RGB,
// BGRA32 RGBA. The resolution goes into pHYs when it is known.
CodecResult EncodePng(const ImageView& image, ByteSink& sink);

}  // namespace vx::gdip::codecs
