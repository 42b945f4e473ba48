// Windows bitmap files written by hand.
#pragma once

#include "platform/gdiplus/codecs/CodecBuffers.h"

namespace vx::gdip::codecs {

// BITMAPFILEHEADER + BITMAPINFOHEADER (BI_RGB), rows bottom-up, a palette for indexed views.
// The bit depth is the view's own (1, 4, 8, 24 or 32).
CodecResult EncodeBmp(const ImageView& image, ByteSink& sink);

}  // namespace vx::gdip::codecs
