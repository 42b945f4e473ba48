// Building every glyph outline of a large TrueType font (DejaVu Sans, about 6,000 glyphs), and
// loading the program itself. Set VX_BENCH_FONT to time another font.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "fonts/uFontType2.h"
#include "platform/InstalledFonts.h"

namespace {

const std::string& FontData() {
  static const std::string data = [] {
    const char* path = std::getenv("VX_BENCH_FONT");
    return vx::ReadFontFile(path ? path : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  }();
  return data;
}

void BM_LoadTrueType(benchmark::State& state) {
  if (FontData().empty()) return state.SkipWithError("font not found");
  for (auto _ : state) {
    vx::TFontTrueTypeParser p;
    benchmark::DoNotOptimize(p.LoadFromString(FontData()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FontData().size()));
}
BENCHMARK(BM_LoadTrueType)->Unit(benchmark::kMillisecond);

void BM_BuildEveryGlyphOutline(benchmark::State& state) {
  if (FontData().empty()) return state.SkipWithError("font not found");
  vx::TFontTrueTypeParser p;
  p.LoadFromString(FontData());
  size_t commands = 0;
  for (auto _ : state) {
    commands = 0;
    for (int g = 0; g < p.GlyphCount(); ++g) commands += p.CreateGliphShape(g)->Commands().size();
    benchmark::DoNotOptimize(commands);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * p.GlyphCount());
  state.counters["glyphs"] = p.GlyphCount();
  state.counters["commands"] = double(commands);
}
BENCHMARK(BM_BuildEveryGlyphOutline)->Unit(benchmark::kMillisecond);

}  // namespace
