// Building every glyph outline of a Type 1 program and of a CFF (OpenType) program, and loading
// each program (NimbusSans-Regular of fonts-urw-base35).
#include <benchmark/benchmark.h>

#include <string>

#include "fonts/uFontType1.h"
#include "platform/InstalledFonts.h"

namespace {

const std::string& Type1Data() {
  static const std::string data = vx::ReadFontFile("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1");
  return data;
}

const std::string& CFFData() {
  static const std::string data = vx::ReadFontFile("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");
  return data;
}

bool Load(vx::TFontType1PFBParser& P) { return P.LoadFromData(Type1Data(), 0, 0, 0); }
bool Load(vx::TFontType1CFFParser& P) { return P.LoadFromString(CFFData()); }

template <class Parser>
void BM_Load(benchmark::State& state) {
  for (auto _ : state) {
    Parser p;
    if (!Load(p)) return state.SkipWithError("font not found (fonts-urw-base35)");
  }
}
BENCHMARK_TEMPLATE(BM_Load, vx::TFontType1PFBParser)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Load, vx::TFontType1CFFParser)->Unit(benchmark::kMillisecond);

template <class Parser>
void BM_BuildEveryGlyph(benchmark::State& state) {
  Parser p;
  if (!Load(p)) return state.SkipWithError("font not found (fonts-urw-base35)");
  size_t commands = 0;
  for (auto _ : state) {
    commands = 0;
    for (const auto& c : p.Chars()) commands += p.CreateGliphShape(c.CharName)->Commands().size();
    benchmark::DoNotOptimize(commands);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * p.Items());
  state.counters["glyphs"] = p.Items();
  state.counters["commands"] = double(commands);
}
BENCHMARK_TEMPLATE(BM_BuildEveryGlyph, vx::TFontType1PFBParser)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_BuildEveryGlyph, vx::TFontType1CFFParser)->Unit(benchmark::kMillisecond);

}  // namespace
