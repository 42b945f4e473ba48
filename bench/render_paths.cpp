// Rendering a path-heavy page at 150 dpi: fills, strokes, curves, dashes and clips. Also the walk
// alone (text extraction: no drawing), to separate interpreting from painting.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "bench/BenchRender.h"
#include "render/uRasterizer.h"

namespace {

std::string PathContent() {
  // Shapes of a map or a chart: each within a few dozen points of its own spot.
  std::mt19937 rng(7);
  auto n = [&](int range) { return std::to_string(int(rng() % unsigned(range * 10)) / 10.0).substr(0, 5); };
  std::string s;
  for (int i = 0; i < 6000; ++i) {
    s += "q 1 0 0 1 " + n(560) + " " + n(740) + " cm " + n(1) + " " + n(1) + " " + n(1) + " rg " + n(1) + " " +
         n(1) + " " + n(1) + " RG " + n(2) + " w\n";
    switch (i % 5) {
      case 0:
        s += n(20) + " " + n(20) + " " + n(30) + " " + n(30) + " re f\n";
        break;
      case 1:
        s += n(40) + " " + n(40) + " m " + n(40) + " " + n(40) + " " + n(40) + " " + n(40) + " " + n(40) + " " +
             n(40) + " c " + n(40) + " " + n(40) + " l S\n";
        break;
      case 2:
        s += "[4 2] 0 d " + n(40) + " " + n(40) + " m " + n(40) + " " + n(40) + " l " + n(40) + " " + n(40) + " l s\n";
        break;
      case 3:
        s += n(10) + " " + n(10) + " 30 30 re W n " + n(40) + " " + n(40) + " m " + n(40) + " " + n(40) + " " +
             n(40) + " " + n(40) + " v " + n(40) + " " + n(40) + " l b\n";
        break;
      default:
        s += "0 0 m 50 0 l 50 50 l 0 50 l h 10 10 m 40 10 l 40 40 l 10 40 l h f*\n";
        break;
    }
    s += "Q\n";
  }
  return s;
}

vxbench::Session& Shared() {
  static vxbench::Session s(vxbench::OnePageDocument(PathContent()));
  return s;
}

void BM_RenderPathPage150dpi(benchmark::State& state) { vxbench::RenderLetterPage(state, Shared(), 150); }
BENCHMARK(BM_RenderPathPage150dpi)->Unit(benchmark::kMillisecond);

void BM_WalkPathPageWithoutDrawing(benchmark::State& state) {
  vxbench::Session& s = Shared();
  for (auto _ : state) {
    vx::TPostScriptRasterizer r(&s.doc, vx::TRasterizerMode::rmTextExtraction);
    r.ProcessCurrentPage(1, false);
  }
}
BENCHMARK(BM_WalkPathPageWithoutDrawing)->Unit(benchmark::kMillisecond);

}  // namespace
