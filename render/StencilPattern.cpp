// A stencil mask painted with a pattern fill: the pattern is painted over the mask's device area
// into one layer, the mask drawn in opaque white into another, and the first shown through the
// second.
#include <algorithm>

#include "render/BackEndSwap.h"
#include "render/TilePainting.h"
#include "render/XObjectImages.h"
#include "render/uGDIPDrawing.h"
#include "render/uRasterizer.h"

namespace vx {
namespace {

constexpr int32_t kNearest = 5;

// A back end drawing page space into Layer, whose pixels are the device pixels of Area.
std::unique_ptr<TGDIPRendering> LayerBackEnd(gdip::Bitmap& Layer, const TPDFMatrix& Device, const gdip::Rect& Area) {
  auto be = std::make_unique<TGDIPRendering>();
  be->INITGdipGraphicWithGPImage(&Layer);
  be->SetTransformationMatrix(MultiplyMatrix(Device, MakeMatrix(1, 0, 0, 1, -float(Area.X), -float(Area.Y))));
  return be;
}

// Paint's premultiplied pixels scaled by Mask's alpha.
bool ApplyMask(gdip::Bitmap& Paint, gdip::Bitmap& Mask, const gdip::Rect& Area) {
  const gdip::Rect all(0, 0, Area.Width, Area.Height);
  gdip::BitmapData p, m;
  if (Paint.LockBits(&all, gdip::ImageLockModeRead | gdip::ImageLockModeWrite, gdip::PixelFormat32bppPARGB, &p) !=
      gdip::Ok)
    return false;
  if (Mask.LockBits(&all, gdip::ImageLockModeRead, gdip::PixelFormat32bppPARGB, &m) != gdip::Ok) {
    Paint.UnlockBits(&p);
    return false;
  }
  for (int32_t y = 0; y < Area.Height; ++y) {
    uint8_t* out = static_cast<uint8_t*>(p.Scan0) + size_t(y) * size_t(p.Stride);
    const uint8_t* alpha = static_cast<const uint8_t*>(m.Scan0) + size_t(y) * size_t(m.Stride) + 3;
    for (int32_t x = 0; x < Area.Width; ++x, out += 4, alpha += 4) {
      const uint32_t a = *alpha;
      if (a == 255) continue;
      for (int32_t k = 0; k < 4; ++k) out[k] = uint8_t((out[k] * a + 127) / 255);
    }
  }
  Mask.UnlockBits(&m);
  Paint.UnlockBits(&p);
  return true;
}

}  // namespace

bool TPostScriptRasterizer::PatternedStencil(const TRenderImage& Image) const {
  return FGraphicsConfiguration.FillColorSpace.ColorSpace == TPdfColorSpace::csPattern && Image.IsStencil();
}

bool TPostScriptRasterizer::PaintStencilWithPattern(TContentWalk& Walk, TRenderImage& Image) {
  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  const gdip::Rect area = ImageArea(Walk);
  if (area.Width <= 0 || area.Height <= 0) return true;
  if (int64_t(area.Width) * area.Height > kMaxComposedPixels) return false;
  gdip::Bitmap paint(area.Width, area.Height, gdip::PixelFormat32bppPARGB);
  gdip::Bitmap mask(area.Width, area.Height, gdip::PixelFormat32bppPARGB);
  if (paint.GetLastStatus() != gdip::Ok || mask.GetLastStatus() != gdip::Ok ||
      paint.GetWidth() != uint32_t(area.Width) || mask.GetWidth() != uint32_t(area.Width))
    return false;
  const TPDFMatrix device = FGDIPRendering->GetTransformationMatrix();
  TPDFMatrix worldFromDevice;
  if (!InvertMatrix(device, worldFromDevice)) return false;
  {
    auto maskBackEnd = LayerBackEnd(mask, device, area);
    if (Image.DrawImage(maskBackEnd.get(), Walk.CTM, false, FDPI, 255, TARGBColorByte{255, 255, 255, 255}) !=
        TLumarexStatus::lxOK)
      return false;
  }
  {
    auto paintBackEnd = LayerBackEnd(paint, device, area);
    // The whole layer as the path the pattern fills, in page space.
    AddDeviceArea(*paintBackEnd, area, worldFromDevice);
    TBackEndSwap swap(FGDIPRendering, paintBackEnd);
    const AnsiString name = gc.FillPattern.FName;
    PushGraphicsConfiguration(Walk);
    const bool painted = ApplyPattern(Walk, name);
    PopGraphicsConfiguration(Walk);
    if (!painted) return false;
  }
  if (!ApplyMask(paint, mask, area)) return false;
  const float x = float(area.X), y = float(area.Y), w = float(area.Width), h = float(area.Height);
  FGDIPRendering->DrawGPBitmapNoScale(&paint, TRectF{x, y, x + w, y + h}, TRectF{0, 0, w, h}, kNearest);
  return true;
}

}  // namespace vx
