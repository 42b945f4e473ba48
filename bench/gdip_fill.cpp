// Full-page fill and full-page image draw at 300 dpi (a Letter page, 2550 x 3300 pixels).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/BenchDrawingLayer.h"
#include "platform/gdiplus/GdiPlus.h"

using namespace vx::gdip;

namespace {

constexpr int kW = 2550, kH = 3300;

using Session = vxbench::DrawingLayer;

void BM_FullPageFill(benchmark::State& state) {
  Session session;
  Bitmap page(kW, kH, PixelFormat32bppPARGB);
  Graphics g(&page);
  g.SetPixelOffsetMode(PixelOffsetModeHalf);
  g.SetSmoothingMode(state.range(0) ? SmoothingModeAntiAlias : SmoothingModeNone);
  SolidBrush brush{Color(255, 200, 30, 60)};
  for (auto _ : state) benchmark::DoNotOptimize(g.FillRectangle(&brush, 0, 0, kW, kH));
  state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
BENCHMARK(BM_FullPageFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A new white page at 150 dpi (1275 x 1650): zeroed then cleared through a graphics (Arg 0), or
// made filled (Arg 1), as the render exports do.
void BM_NewWhitePage(benchmark::State& state) {
  Session session;
  for (auto _ : state) {
    if (state.range(0)) {
      Bitmap page(1275, 1650, PixelFormat32bppPARGB, 0xFFFFFFFFu);
      benchmark::DoNotOptimize(page.Bits());
    } else {
      Bitmap page(1275, 1650, PixelFormat32bppPARGB);
      Graphics(&page).Clear(Color(0xFFFFFFFFu));
      benchmark::DoNotOptimize(page.Bits());
    }
  }
  state.SetItemsProcessed(state.iterations() * 1275 * 1650);
}
BENCHMARK(BM_NewWhitePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The source bitmap in the formats the image decoder produces; drawn 1:1 over the page.
void BM_FullPageImage(benchmark::State& state) {
  Session session;
  const PixelFormat format = PixelFormat(state.range(0));
  Bitmap image(kW, kH, format);
  {
    BitmapData d;
    image.LockBits(nullptr, ImageLockModeWrite, format, &d);
    auto* p = static_cast<uint8_t*>(d.Scan0);
    for (int64_t i = 0; i < int64_t(d.Stride) * kH; ++i) p[i] = uint8_t(i * 7);
    image.UnlockBits(&d);
  }
  Bitmap page(kW, kH, PixelFormat32bppPARGB);
  Graphics g(&page);
  g.SetPixelOffsetMode(PixelOffsetModeHalf);
  g.SetSmoothingMode(SmoothingModeNone);
  g.SetInterpolationMode(InterpolationModeNearestNeighbor);
  const PointF pts[3] = {PointF(0, 0), PointF(kW, 0), PointF(0, kH)};
  for (auto _ : state) {
    image.Touch();  // as after decoding: the source is prepared again
    benchmark::DoNotOptimize(g.DrawImage(&image, pts, 3, 0, 0, kW, kH, UnitPixel));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
BENCHMARK(BM_FullPageImage)
    ->Arg(PixelFormat32bppPARGB)
    ->Arg(PixelFormat32bppARGB)
    ->Arg(PixelFormat24bppRGB)
    ->Unit(benchmark::kMillisecond);

// A scaled draw with bilinear filtering: a 1275 x 1650 image over the whole page.
void BM_FullPageImageScaled(benchmark::State& state) {
  Session session;
  Bitmap image(kW / 2, kH / 2, PixelFormat24bppRGB);
  Bitmap page(kW, kH, PixelFormat32bppPARGB);
  Graphics g(&page);
  g.SetPixelOffsetMode(PixelOffsetModeHalf);
  g.SetSmoothingMode(SmoothingModeNone);
  g.SetInterpolationMode(InterpolationModeBilinear);
  for (auto _ : state)
    benchmark::DoNotOptimize(g.DrawImage(&image, RectF(0, 0, kW, kH), 0, 0, kW / 2, kH / 2, UnitPixel));
  state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
BENCHMARK(BM_FullPageImageScaled)->Unit(benchmark::kMillisecond);

}  // namespace
