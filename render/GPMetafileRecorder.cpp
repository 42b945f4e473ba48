#include "render/GPMetafileRecorder.h"

#include <algorithm>
#include <cmath>

namespace vx {
namespace {

// Frame sides beyond this are cut: recordings are played through the layer's coordinate range.
constexpr float kMaxFrameSide = 4194304.0f;

// The ordered frame with at least one pixel a side; non-finite frames are left to be refused.
TGPRectF UsableFrame(const TGPRectF& R) {
  if (!std::isfinite(R.X) || !std::isfinite(R.Y) || !std::isfinite(R.Width) || !std::isfinite(R.Height)) return R;
  TGPRectF f = RectFToGPRect(TRectF{R.X, R.Y, R.X + R.Width, R.Y + R.Height});
  f.Width = std::clamp(f.Width, 1.0f, kMaxFrameSide);
  f.Height = std::clamp(f.Height, 1.0f, kMaxFrameSide);
  return f;
}

// The screen's context for the duration of the recorder's construction.
struct ScreenReference {
  gdip::HDC dc = gdip::GetDC(nullptr);
  ~ScreenReference() { gdip::ReleaseDC(nullptr, dc); }
};

}  // namespace

TGPMetafileRecorder::TGPMetafileRecorder(const TGPRectF& R, int32_t MfType)
    : gdip::Metafile(ScreenReference().dc, UsableFrame(R), gdip::MetafileFrameUnitPixel, gdip::EmfType(MfType)),
      FData(std::make_unique<TMemoryStream>()) {
  Records().Overflow();  // played as an image, never written as a file: no records are kept
}

TGPMetafileRecorder::~TGPMetafileRecorder() = default;

}  // namespace vx
