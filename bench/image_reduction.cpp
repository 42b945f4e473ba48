// Drawing a large image shrunk to the page: the block averaging of a 600 dpi 1 bpp scan and of
// an RGB picture, and writing a rendered page as PPM rows.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "images/SampleBlockAverage.h"
#include "platform/gdiplus/BlockAverage.h"
#include "bench/BenchDrawingLayer.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/PixelConvert.h"
#include "tools/vexlarion/PpmRows.h"

namespace {

using namespace vx::gdip;

using Session = vxbench::DrawingLayer;

// A letter page at 600 dpi (5100 x 6600) of text-like strokes, 1 bpp; or a picture, 24 bpp.
std::unique_ptr<Bitmap> Scan(PixelFormat format) {
  auto b = std::make_unique<Bitmap>(5100, 6600, format);
  for (int y = 0; y < 6600; ++y) {
    uint8_t* row = b->Bits() + size_t(y) * size_t(b->Stride());
    for (int i = 0; i < b->Stride(); ++i) row[i] = uint8_t((y / 9) % 3 ? (i * 37 + y) & 0x6C : 0);
  }
  return b;
}

void Reduce(benchmark::State& state, PixelFormat format) {
  Session session;
  auto scan = Scan(format);
  const int rx = int(state.range(0));
  std::vector<uint32_t> out(size_t((5100 + rx - 1) / rx) * size_t((6600 + rx - 1) / rx));
  for (auto _ : state) {
    AverageBlocks(*scan, rx, rx, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 5100 * 6600);
}

void BM_AverageBlocks1bpp(benchmark::State& state) { Reduce(state, PixelFormat1bppIndexed); }
void BM_AverageBlocks24bpp(benchmark::State& state) { Reduce(state, PixelFormat24bppRGB); }
BENCHMARK(BM_AverageBlocks1bpp)->Arg(2)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AverageBlocks24bpp)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

// Decoded rows averaged as they come: a tall 640 x 63760 RGB JPEG's rows in blocks of 1 x 20 (the
// width is drawn larger), and a 4000 x 3000 picture's in blocks of 4 x 4.
void BM_SampleBlockAverage(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1)), r = int(state.range(2));
  std::vector<uint8_t> row(size_t(w) * 3);
  for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i * 13);
  const int rx = w > 1000 ? r : 1;
  std::vector<uint8_t> out(size_t(vx::TSampleBlockAverage::OutputSize(w, rx)) * 3 *
                           size_t(vx::TSampleBlockAverage::OutputSize(h, r)));
  for (auto _ : state) {
    vx::TSampleBlockAverage avg(w, h, 3, rx, r, out.data(), int64_t(vx::TSampleBlockAverage::OutputSize(w, rx)) * 3);
    for (int y = 0; y < h; ++y) avg.AddRow(row.data());
    avg.Finish();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_SampleBlockAverage)->Args({640, 63760, 20})->Args({4000, 3000, 4})->Unit(benchmark::kMillisecond);

// One page of 1275 x 1650 premultiplied pixels (150 dpi letter) into RGB rows.
void BM_PpmRows(benchmark::State& state) {
  constexpr uint32_t w = 1275, h = 1650;
  std::vector<uint32_t> page(size_t(w) * h);
  // Lines of text-like ink on white.
  for (size_t i = 0; i < page.size(); ++i) {
    const size_t x = i % w, y = i / w;
    page[i] = y % 24 < 10 && x % 7 < 3 ? 0xFF202020u : 0xFFFFFFFFu;
  }
  std::vector<uint8_t> row(size_t(w) * 3);
  for (auto _ : state) {
    for (uint32_t y = 0; y < h; ++y) {
      tool::PremultipliedRowToRgb(reinterpret_cast<const uint8_t*>(page.data() + size_t(y) * w), w, row.data());
      benchmark::DoNotOptimize(row.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_PpmRows)->Unit(benchmark::kMillisecond);

}  // namespace
