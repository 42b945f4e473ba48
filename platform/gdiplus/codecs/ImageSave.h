// Saving images with an encoder chosen by class ID.
#pragma once

#include <string>

#include <vexlarion/vxl_com.h>

#include "platform/gdiplus/Image.h"
#include "platform/gdiplus/codecs/CodecBuffers.h"
#include "platform/gdiplus/codecs/ImageCodecs.h"

namespace vx::gdip {

// Encodes `image` (a bitmap) with the encoder `clsid` into `sink`. Parameters are accepted and
// ignored. A class ID that no encoder has gives FileNotFound; an image that is not a bitmap,
// or is locked, fails without writing.
Status SaveImageToSink(Image* image, codecs::ByteSink& sink, const CLSID* clsid,
                       const EncoderParameters* params);

// The same into a stream, from its current position.
Status SaveImageToStream(Image* image, IStream* stream, const CLSID* clsid,
                         const EncoderParameters* params);

// The same into a file (created or truncated; removed again when encoding fails).
Status SaveImageToFile(Image* image, const char16_t* fileName, const CLSID* clsid,
                       const EncoderParameters* params);
Status SaveImageToFileUtf8(Image* image, const std::string& path, const CLSID* clsid,
                           const EncoderParameters* params);

}  // namespace vx::gdip
