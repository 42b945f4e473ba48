// Metafiles being recorded: drawing on a metafile's graphics is recorded (on a cairo recording
// surface); once that graphics is deleted the metafile holds the drawing and can be drawn as an
// image. Image coordinates count from the frame's top-left corner, in pixels.
#pragma once

#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/CairoLibrary.h"
#include "platform/gdiplus/DeviceContext.h"
#include "platform/gdiplus/GdiPlusEnums.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/Image.h"
#include "platform/gdiplus/MetafileRecords.h"

namespace vx::gdip {

class Metafile : public Image {
 public:
  // `frame` is in `unit`, converted to pixels at the reference DC's resolution (96 dpi for the
  // screen or without a DC). A frame without area records without bounds; the metafile's size is
  // then what was drawn. `description` is not kept.
  Metafile(HDC referenceHdc, const RectF& frame, MetafileFrameUnit unit = MetafileFrameUnitGdi,
           EmfType type = EmfTypeEmfPlusDual, const char16_t* description = nullptr);
  ~Metafile() override;

  bool IsValid() const { return surface_ != nullptr; }
  uint32_t GetWidth() const override;
  uint32_t GetHeight() const override;
  PixelFormat GetPixelFormat() const override { return PixelFormat32bppRGB; }
  float GetHorizontalResolution() const override { return dpi_; }
  float GetVerticalResolution() const override { return dpi_; }
  EmfType GetEmfType() const { return type_; }
  // The frame in pixels (for a bounded recording, the bounds given; otherwise what was drawn).
  RectF FrameInPixels() const;

  // ---- for the drawing layer ----
  cairo_surface_t* Recording() const { return surface_; }
  // One graphics records; WrongState for a second.
  Status BeginRecording();
  void EndRecording();
  bool Recorded() const { return recorded_; }
  // The surface drawing on the metafile, told when the metafile goes away.
  void SetLink(BitmapLink* link) { link_ = link; }
  // What was drawn, as records for the EMF writer.
  MetafileRecords& Records() { return records_; }
  const MetafileRecords& Records() const { return records_; }

 private:
  cairo_surface_t* surface_ = nullptr;
  EmfType type_ = EmfTypeEmfPlusDual;
  RectF frame_;  // pixels
  bool bounded_ = true;
  float dpi_ = 96.0f;
  bool recording_ = false;
  bool recorded_ = false;
  BitmapLink* link_ = nullptr;
  MetafileRecords records_;
};

}  // namespace vx::gdip
