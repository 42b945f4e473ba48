// Images onto parallelograms with a constant alpha and a colour key, the three-band retry, and
// device-pixel image draws.
#include "render/GDIPRendering.h"

namespace vx {
namespace {

// The 5 x 5 identity with Alpha / 255 on the alpha diagonal.
gdip::ColorMatrix AlphaMatrix(uint8_t Alpha) {
  gdip::ColorMatrix m{};
  for (int i = 0; i < 5; ++i) m.m[i][i] = 1.0f;
  m.m[3][3] = float(Alpha / 255.0);
  return m;
}

}  // namespace

TLumarexStatus TGDIPRendering::DrawGpImage(float ULX, float ULY, float URX, float URY, float LLX, float LLY,
                                           uint8_t Alpha, TGPImage* Bitmap, int32_t Width, int32_t Height,
                                           bool SetColorKey, TARGBColorByte Min, TARGBColorByte Max,
                                           int32_t InterpolationMode) {
  if (FGPGraphics == nullptr || Bitmap == nullptr) return TLumarexStatus::lxInvalidParameter;
  if (!FWorldUsable) return TLumarexStatus::lxOK;  // collapses to nothing on the device

  // The key and the alpha work together: a keyed image under a fill alpha keeps its key.
  gdip::ImageAttributes attributes;
  const bool adjusted = SetColorKey || Alpha != 255;
  if (SetColorKey) attributes.SetColorKey(ToGPColor(Min), ToGPColor(Max), gdip::ColorAdjustTypeBitmap);
  if (Alpha != 255) {
    const gdip::ColorMatrix m = AlphaMatrix(Alpha);
    attributes.SetColorMatrix(&m, gdip::ColorMatrixFlagsDefault, gdip::ColorAdjustTypeBitmap);
  }
  const gdip::ImageAttributes* attrs = adjusted ? &attributes : nullptr;

  FGPGraphics->SetSmoothingMode(gdip::SmoothingModeNone);
  FGPGraphics->SetInterpolationMode(gdip::InterpolationMode(InterpolationMode));
  const TGPPointF whole[3] = {TGPPointF(ULX, ULY), TGPPointF(URX, URY), TGPPointF(LLX, LLY)};
  TLumarexStatus result = GpStatusToStatus(
      FGPGraphics->DrawImage(Bitmap, whole, 3, 0, 0, float(Width), float(Height), gdip::UnitPixel, attrs));

  if (result == TLumarexStatus::lxOutOfMemory) {
    // Three horizontal bands, nearest neighbour; the first band that fails tells the result.
    FGPGraphics->SetInterpolationMode(gdip::InterpolationModeNearestNeighbor);
    FGPGraphics->SetPixelOffsetMode(gdip::PixelOffsetModeNone);
    const double dx = double(LLX) - ULX, dy = double(LLY) - ULY, band = Height / 3.0;
    result = TLumarexStatus::lxOK;
    for (int k = 0; k < 3; ++k) {
      const double t0 = k / 3.0, t1 = (k + 1) / 3.0;
      const TGPPointF pts[3] = {TGPPointF(float(ULX + t0 * dx), float(ULY + t0 * dy)),
                                TGPPointF(float(URX + t0 * dx), float(URY + t0 * dy)),
                                TGPPointF(float(ULX + t1 * dx), float(ULY + t1 * dy))};
      const TLumarexStatus s = GpStatusToStatus(FGPGraphics->DrawImage(
          Bitmap, pts, 3, 0, float(k * band), float(Width), float(band), gdip::UnitPixel, attrs));
      if (result == TLumarexStatus::lxOK) result = s;
    }
  }
  SetDefaultGPGraphicsConfiguration();
  return result;
}

void TGDIPRendering::DrawGPBitmapNoScale(TGPImage* Bitmap, const TRectF& Dest, const TRectF& Source,
                                         int32_t InterpolationMode) {
  if (FGPGraphics == nullptr || Bitmap == nullptr) return;
  ApplyWorld(gdip::Affine::Identity());
  const gdip::InterpolationMode previous = FGPGraphics->GetInterpolationMode();
  FGPGraphics->SetInterpolationMode(gdip::InterpolationMode(InterpolationMode));
  FGPGraphics->DrawImage(Bitmap, TGPRectF(Dest.Left, Dest.Top, Dest.Right - Dest.Left, Dest.Bottom - Dest.Top),
                         Source.Left, Source.Top, Source.Right - Source.Left, Source.Bottom - Source.Top,
                         gdip::UnitPixel);
  FGPGraphics->SetInterpolationMode(previous);
  SetTransformationMatrix(GetTransformationMatrix());
}

}  // namespace vx
