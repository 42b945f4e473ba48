#include "platform/gdiplus/Metafile.h"

#include <cmath>

namespace vx::gdip {
namespace {

double UnitToPixels(MetafileFrameUnit unit, double dpi) {
  switch (unit) {
    case MetafileFrameUnitPixel: return 1.0;
    case MetafileFrameUnitPoint: return dpi / 72.0;
    case MetafileFrameUnitInch: return dpi;
    case MetafileFrameUnitDocument: return dpi / 300.0;
    case MetafileFrameUnitMillimeter: return dpi / 25.4;
    case MetafileFrameUnitGdi: return dpi / 2540.0;
  }
  return 0.0;
}

}  // namespace

Metafile::Metafile(HDC referenceHdc, const RectF& frame, MetafileFrameUnit unit, EmfType type, const char16_t*)
    : Image(ImageTypeMetafile), type_(type) {
  if (!IsGdiplusStarted()) {
    Report(GdiplusNotInitialized);
    return;
  }
  if (IsLiveDC(referenceHdc)) dpi_ = float(GetDeviceCaps(referenceHdc, LOGPIXELSX));
  if (!(dpi_ > 0)) dpi_ = 96.0f;
  double k = UnitToPixels(unit, dpi_);
  if (k == 0 || (type != EmfTypeEmfOnly && type != EmfTypeEmfPlusOnly && type != EmfTypeEmfPlusDual) ||
      !std::isfinite(frame.X) || !std::isfinite(frame.Y) || !std::isfinite(frame.Width) ||
      !std::isfinite(frame.Height)) {
    Report(InvalidParameter);
    return;
  }
  frame_ = RectF(float(frame.X * k), float(frame.Y * k), float(frame.Width * k), float(frame.Height * k));
  bounded_ = frame_.Width > 0 && frame_.Height > 0;
  if (bounded_) {
    cairo_rectangle_t extents{frame_.X, frame_.Y, frame_.Width, frame_.Height};
    surface_ = Cairo().cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  } else {
    surface_ = Cairo().cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  }
  if (Cairo().cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    Cairo().cairo_surface_destroy(surface_);
    surface_ = nullptr;
    Report(OutOfMemory);
  }
}

Metafile::~Metafile() {
  if (link_ != nullptr) link_->Detach();
  if (surface_ != nullptr) {
    Cairo().cairo_surface_finish(surface_);
    Cairo().cairo_surface_destroy(surface_);
  }
}

RectF Metafile::FrameInPixels() const {
  if (bounded_ || surface_ == nullptr) return frame_;
  double x, y, w, h;
  Cairo().cairo_recording_surface_ink_extents(surface_, &x, &y, &w, &h);
  return RectF(float(x), float(y), float(w), float(h));
}

uint32_t Metafile::GetWidth() const {
  if (surface_ == nullptr) return 0;
  RectF f = FrameInPixels();
  return f.Width > 0 ? uint32_t(std::ceil(f.Width)) : 0;
}

uint32_t Metafile::GetHeight() const {
  if (surface_ == nullptr) return 0;
  RectF f = FrameInPixels();
  return f.Height > 0 ? uint32_t(std::ceil(f.Height)) : 0;
}

Status Metafile::BeginRecording() {
  if (surface_ == nullptr) return Report(InvalidParameter);
  if (recording_ || recorded_) return Report(WrongState);
  recording_ = true;
  return Ok;
}

void Metafile::EndRecording() {
  if (!recording_) return;
  recording_ = false;
  recorded_ = true;
  Cairo().cairo_surface_flush(surface_);
}

}  // namespace vx::gdip
