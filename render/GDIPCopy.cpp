#include "render/GDIPCopy.h"

#include <algorithm>

namespace vx {
namespace {

// Extent of [A, B) as an int, clamped.
int32_t Extent(int32_t A, int32_t B) {
  return int32_t(std::clamp<int64_t>(int64_t(B) - A, INT32_MIN, INT32_MAX));
}

}  // namespace

void DrawImageToImage(TGPImage* Source, TGPImage* Target, const TRectF& Dest, const TRectF& Src,
                      int32_t InterpolationMode) {
  if (Source == nullptr || Target == nullptr) return;
  TGPGraphics g(Target);
  if (!g.IsValid()) return;
  g.SetPageUnit(gdip::UnitPixel);
  g.SetSmoothingMode(gdip::SmoothingModeNone);
  g.SetPixelOffsetMode(gdip::PixelOffsetModeHalf);
  g.SetInterpolationMode(gdip::InterpolationMode(InterpolationMode));
  g.DrawImage(Source, TGPRectF(Dest.Left, Dest.Top, Dest.Right - Dest.Left, Dest.Bottom - Dest.Top), Src.Left,
              Src.Top, Src.Right - Src.Left, Src.Bottom - Src.Top, gdip::UnitPixel);
}

void CopyDCToDC(gdip::HDC SourceDC, TGPImage* Target, const TRect& Dest, const TRect& Src) {
  if (Target == nullptr) return;
  TGPGraphics g(Target);
  if (!g.IsValid()) return;
  gdip::HDC dc = g.GetHDC();
  if (dc == nullptr) return;
  gdip::BitBlt(dc, Dest.Left, Dest.Top, Extent(Dest.Left, Dest.Right), Extent(Dest.Top, Dest.Bottom), SourceDC,
               Src.Left, Src.Top, gdip::SRCCOPY);
  g.ReleaseHDC(dc);
}

void DrawImageToDC(TGPImage* Source, TGPImage* Target, const TRect& Dest, const TRect& Src,
                   int32_t InterpolationMode) {
  auto f = [](const TRect& r) { return TRectF{float(r.Left), float(r.Top), float(r.Right), float(r.Bottom)}; };
  DrawImageToImage(Source, Target, f(Dest), f(Src), InterpolationMode);
}

}  // namespace vx
