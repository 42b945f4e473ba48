// Saving a recorded metafile as an EMF file of its type: EMF only, EMF+ only or EMF+ dual.
#pragma once

#include "platform/gdiplus/Metafile.h"
#include "platform/gdiplus/codecs/CodecBuffers.h"

namespace vx::gdip {

// Writes the whole file into Sink. WrongState while the metafile is still being recorded,
// Win32Error when Sink refuses bytes.
Status SaveMetafileToSink(Metafile& metafile, codecs::ByteSink& sink);

}  // namespace vx::gdip
