// Images onto parallelograms with a constant alpha and a colour key, the three-band retry, and
// device-pixel image draws.
#include <cmath>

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

void TGDIPRendering::CoverWholePixels(float& ULX, float& ULY, float& URX, float& URY, float& LLX, float& LLY) const {
  const gdip::Affine& World = FWorld;
  if (!World.IsInvertible()) return;
  double p[3][2] = {{ULX, ULY}, {URX, URY}, {LLX, LLY}};
  for (auto& q : p) World.Apply(q[0], q[1]);
  constexpr double kEps = 1e-3;
  const bool upright = std::fabs(p[1][1] - p[0][1]) < kEps && std::fabs(p[2][0] - p[0][0]) < kEps;
  const bool turned = std::fabs(p[1][0] - p[0][0]) < kEps && std::fabs(p[2][1] - p[0][1]) < kEps;
  if (!upright && !turned) return;
  const double x0 = p[0][0], y0 = p[0][1];
  const double x1 = upright ? p[1][0] : p[2][0], y1 = upright ? p[2][1] : p[1][1];
  if (std::fabs(x1 - x0) > 1e7 || std::fabs(y1 - y0) > 1e7) return;
  const double cell = FImageCoverCell;
  auto out = [cell](double from, double to, double& a, double& b) {
    from /= cell;
    to /= cell;
    a = cell * (from < to ? std::floor(from + kEps) : std::ceil(from - kEps));
    b = cell * (from < to ? std::ceil(to - kEps) : std::floor(to + kEps));
  };
  double nx0, nx1, ny0, ny1;
  out(x0, x1, nx0, nx1);
  out(y0, y1, ny0, ny1);
  p[0][0] = nx0, p[0][1] = ny0;
  if (upright) p[1][0] = nx1, p[1][1] = ny0, p[2][0] = nx0, p[2][1] = ny1;
  else p[1][0] = nx0, p[1][1] = ny1, p[2][0] = nx1, p[2][1] = ny0;
  const gdip::Affine back = World.Inverse();
  for (auto& q : p) back.Apply(q[0], q[1]);
  ULX = float(p[0][0]), ULY = float(p[0][1]), URX = float(p[1][0]), URY = float(p[1][1]);
  LLX = float(p[2][0]), LLY = float(p[2][1]);
}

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

  // On the device an axis-aligned image covers every pixel it touches, not only those whose
  // centres it holds.
  CoverWholePixels(ULX, ULY, URX, URY, LLX, LLY);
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
