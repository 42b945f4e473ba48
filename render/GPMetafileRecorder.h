// An image that records a metafile: the drawing surface of glyphs too large for a bitmap.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Streams.h"
#include "render/GDIPTypes.h"

namespace vx {

class TGPMetafileRecorder : public gdip::Metafile {
 public:
  // Records with the screen as reference, frame R in pixels, metafile type MfType (3 EMF only,
  // 4 EMF+ only, 5 EMF+ dual). A frame without area gets one pixel a side and an unbounded one
  // is cut to what the layer can draw, so the surface always has a size; a failed recording
  // leaves its status as the image's last status.
  TGPMetafileRecorder(const TGPRectF& R, int32_t MfType);
  ~TGPMetafileRecorder() override;

  // Receives the metafile's bytes when it is saved; the recording itself lives in the metafile.
  TMemoryStream& Data() { return *FData; }

 private:
  std::unique_ptr<TMemoryStream> FData;
};

}  // namespace vx
