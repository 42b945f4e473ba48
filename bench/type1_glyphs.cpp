// Building every glyph outline of a Type 1 program and of a CFF (OpenType) program, and loading
// each program (NimbusSans-Regular of fonts-urw-base35), and the shape cache.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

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

// The shape cache as text uses it: the glyphs of a line of English text, each looked up by name
// in a font whose shapes are all cached already.
template <class Parser>
void BM_CachedShapes(benchmark::State& state) {
  auto p = std::make_unique<Parser>();
  if (!Load(*p)) return state.SkipWithError("font not found (fonts-urw-base35)");
  const std::string text = "The quick brown fox jumps over the lazy dog, 1234567890 times (or more).";
  std::vector<std::string> names;
  for (unsigned char c : text) names.push_back(p->Encoding()[c]);
  vx::TFontType1Rasterizer r("bench");
  r.SetParser(std::move(p));
  for (const auto& n : names) r.GetShape(n);
  for (auto _ : state)
    for (const auto& n : names) benchmark::DoNotOptimize(&r.GetShape(n));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
}
BENCHMARK_TEMPLATE(BM_CachedShapes, vx::TFontType1PFBParser);
BENCHMARK_TEMPLATE(BM_CachedShapes, vx::TFontType1CFFParser);

}  // namespace
