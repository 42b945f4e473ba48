// Rendering the selected page into a new bitmap or onto a device context. Each call runs one
// rendering pass of its own rasterizer.
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <string>

#include "api/ExportGuard.h"
#include "core/uPDFParser.h"
#include "core/uPages.h"
#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/BitmapHandles.h"
#include "platform/gdiplus/DeviceContext.h"
#include "platform/gdiplus/DrawTarget.h"
#include "render/uRasterizer.h"

namespace vx {
namespace {

// The reports of a failed rasterizer creation and of a failed pass.
struct TRenderMessages {
  const char* Creation;
  const char* Pass;
};

constexpr TRenderMessages kBitmapMessages{"PDF rendering error code 45687:", "PDF rendering error code 789741:"};
constexpr TRenderMessages kDCMessages{"PDF rendering error. Exception raised in RenderPageToDC:",
                                      "PDF rendering error. Exception raised in RenderpageToDC (2):"};

// Coarsest resolution drawn: below it a page shrinks to nothing.
constexpr float kMinimumDpi = 0.01f;

// A resolution the rasterizer can use, judged as the single-precision value it will hold (a
// positive double may be 0 or denormal there).
bool UsableResolution(double Dpi) {
  if (!std::isfinite(Dpi) || Dpi > std::numeric_limits<float>::max()) return false;
  const float dpi = static_cast<float>(Dpi);
  return std::isfinite(dpi) && dpi >= kMinimumDpi;
}

// Selects page 1 when needed; false without a page tree.
bool PrepareHandle(TQORVA& q) {
  q.EnsurePageSelected();
  return q.Pages() != nullptr;
}

// One rendering pass over the handle's selected page; SetTarget names the destination.
// 1 when it ran, 0 after reporting a failure.
template <class F>
int32_t RenderSelectedPage(TQORVA& q, double Dpi, int32_t Rotate, bool RenderAnnotations,
                           const TRenderMessages& Messages, F&& SetTarget) {
  std::unique_ptr<TPostScriptRasterizer> rasterizer;
  try {
    rasterizer = std::make_unique<TPostScriptRasterizer>(q.FPDF.get(), TRasterizerMode::rmRendering);
  } catch (const std::exception& e) {
    ShowError(std::string(Messages.Creation) + e.what());
    return 0;
  }
  try {
    rasterizer->FDPI = static_cast<float>(Dpi);
    rasterizer->FRotate = Rotate;
    SetTarget(*rasterizer);
    rasterizer->FDestinationDevice = q.FRenderingMode;
    rasterizer->FOffsetX = static_cast<float>(q.FOffsetX);
    rasterizer->FOffsetY = static_cast<float>(q.FOffsetY);
    rasterizer->FFonts = q.FFonts.get();
    rasterizer->ProcessCurrentPage(SilentMode.load(), RenderAnnotations);
  } catch (const std::exception& e) {
    ShowError(std::string(Messages.Pass) + e.what());
    return 0;
  }
  if (rasterizer->FContentCut) {
    ShowError(std::string(Messages.Pass) + "the page content exceeds the size limit and is drawn cut");
    return 0;
  }
  return 1;
}

// A Boolean argument: only its low byte counts.
bool LowByte(VXL_BOOL32 Value) { return (static_cast<uint32_t>(Value) & 0xFF) != 0; }

}  // namespace
}  // namespace vx

using namespace vx;

extern "C" VXL_API int32_t VXL_CALL VEXLARION_Rasterize2(VXL_HANDLE h, double Dpi, int32_t /*Unused*/,
                                                         GpBitmap** Bitmap, int32_t Width, int32_t Height,
                                                         int32_t Rotate, VXL_BOOL32 RenderAnnotations) {
  if (!Bitmap) return 0;
  return WithHandle(h, int32_t{0}, [&](TQORVA& q) -> int32_t {
    *Bitmap = nullptr;
    if (!PrepareHandle(q) || !UsableResolution(Dpi)) return 0;
    // A bitmap that could never be drawn on is not made.
    if (!gdip::IsDrawableSize(Width, Height)) return 0;
    // Pages for the screen start white (written once, here); a printer's start transparent.
    const bool white = q.FRenderingMode != TRasterizerDestDev::rddForPrinter;
    auto made = white ? std::make_unique<gdip::Bitmap>(Width, Height, gdip::PixelFormat32bppPARGB, 0xFFFFFFFFu)
                      : std::make_unique<gdip::Bitmap>(Width, Height, gdip::PixelFormat32bppPARGB);
    if (!made->IsValid()) return 0;
    gdip::Bitmap* target = made.get();
    // The host owns the bitmap from here on, whatever the pass does.
    *Bitmap = gdip::RegisterHostBitmap(std::move(made));
    return RenderSelectedPage(q, Dpi, Rotate, LowByte(RenderAnnotations), kBitmapMessages,
                              [target, white](TPostScriptRasterizer& r) {
                                r.FGPFlateImage = target;
                                r.FTargetWhite = white;
                                r.FDestination = TRasterizerDestLog::rdlGpFlateImage;
                              });
  });
}

extern "C" VXL_API int32_t VXL_CALL VEXLARION_RasterizeToDC2(VXL_HANDLE h, double Dpi, int32_t /*Unused*/, VXL_HDC DC,
                                                             int32_t Rotate, VXL_BOOL32 RenderAnnotations) {
  gdip::HDC dc = reinterpret_cast<gdip::HDC>(DC);
  if (!gdip::IsLiveDC(dc)) return 0;
  return WithHandle(h, int32_t{0}, [&](TQORVA& q) -> int32_t {
    if (!PrepareHandle(q) || !UsableResolution(Dpi)) return 0;
    return RenderSelectedPage(q, Dpi, Rotate, LowByte(RenderAnnotations), kDCMessages, [dc](TPostScriptRasterizer& r) {
      r.FDC = dc;
      r.FDestination = TRasterizerDestLog::rdlDC;
    });
  });
}
