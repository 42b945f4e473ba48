// Printer pages with transparency groups: a printer cannot be read back for compositing, so the
// page is drawn at 300 dpi into a bitmap that is then drawn on the printer's device context.
#include "core/PDFDocument.h"
#include "platform/gdiplus/GdiPlus.h"
#include "render/PageTransform.h"
#include "render/uRasterizer.h"

namespace vx {

bool TPostScriptRasterizer::RenderThroughPrinterBitmap(bool RenderAnnotations) {
  constexpr float kPrinterDPI = 300;
  const TPageGeometry page{FPageLeft, FPageRight, FPageTop, FPageBottom, FPageWidth, FPageHeight};
  int32_t width = 0, height = 0;
  PageCanvasSize(page, kPrinterDPI, FRenderingRotation, width, height);
  auto bitmap = std::make_unique<gdip::Bitmap>(width, height, gdip::PixelFormat32bppPARGB);
  if (!bitmap->IsValid()) return false;  // drawn directly instead
  {
    auto clear = gdip::Graphics::FromImage(bitmap.get());
    if (!clear) return false;
    clear->Clear(gdip::Color(0xFFFFFFFF));
  }
  {
    TPostScriptRasterizer printer(FPDFDocument, TRasterizerMode::rmRendering);
    printer.FDPI = kPrinterDPI;
    printer.FRotate = FRotate;
    printer.FDestination = TRasterizerDestLog::rdlGPBitmap;
    printer.FGPBitmap = bitmap.get();
    printer.FDestinationDevice = TRasterizerDestDev::rddForPrinter;
    printer.FFonts = FFonts;
    printer.FWalkGuard = FWalkGuard;
    printer.ProcessCurrentPage(0, RenderAnnotations);
  }
  auto graphics = gdip::Graphics::FromHDC(FDC);
  if (!graphics) return true;  // nothing can be drawn on this device context
  graphics->SetSmoothingMode(gdip::SmoothingModeHighQuality);
  graphics->SetPageUnit(gdip::UnitPixel);
  int32_t destWidth = 0, destHeight = 0;
  PageCanvasSize(page, FDPI, FRenderingRotation, destWidth, destHeight);
  // The offsets are points, scaled to device pixels as in a direct rendering.
  const float s = FDPI / 72.0f;
  graphics->DrawImage(bitmap.get(), gdip::RectF(FOffsetX * s, FOffsetY * s, float(destWidth), float(destHeight)), 0,
                      0, float(width), float(height), gdip::UnitPixel);
  return true;
}

}  // namespace vx
