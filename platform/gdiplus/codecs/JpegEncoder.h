// JPEG files through libjpeg-turbo.
#pragma once

#include "platform/gdiplus/codecs/CodecBuffers.h"

namespace vx::gdip::codecs {

inline constexpr int kDefaultJpegQuality = 75;

// A baseline JFIF, colour (YCbCr 4:2:0) from any view; alpha is dropped and indexed views
// are expanded through their palette. The resolution goes into the JFIF density when known.
CodecResult EncodeJpeg(const ImageView& image, int quality, ByteSink& sink);

}  // namespace vx::gdip::codecs
