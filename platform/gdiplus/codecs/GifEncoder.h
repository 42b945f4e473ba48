// GIF files written by hand: one image, LZW-compressed.
#pragma once

#include "platform/gdiplus/codecs/CodecBuffers.h"

namespace vx::gdip::codecs {

// Indexed views keep their palette (an entry with alpha 0 becomes the transparent colour).
// BGR24 and BGRA32 views are reduced to a fixed palette, a 6x6x6 colour cube and 39 greys
// between black and white, with 4x4 ordered dithering; pixels with alpha below 128 become
// the transparent index 255.
CodecResult EncodeGif(const ImageView& image, ByteSink& sink);

}  // namespace vx::gdip::codecs
