// TIFF files through libtiff (one image, LZW).
#pragma once

#include "platform/gdiplus/codecs/CodecBuffers.h"

namespace vx::gdip::codecs {

// 1 bpp with a black and white palette: min-is-black or min-is-white as the palette says;
// other indexed views: a colour map; BGR24: RGB; BGRA32: RGBA with unassociated alpha.
CodecResult EncodeTiff(const ImageView& image, ByteSink& sink);

}  // namespace vx::gdip::codecs
