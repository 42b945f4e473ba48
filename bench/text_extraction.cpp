// Text extraction: every page of the perf corpus files through the exports, and word merging of
// a dense synthetic page.
#include <benchmark/benchmark.h>
#include <vexlarion/vexlarion.h>

#include <filesystem>
#include <random>
#include <string>

#include "render/uPageText.h"

namespace {

void ExtractAll(benchmark::State& state, const char* path) {
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("corpus file missing");
    return;
  }
  const std::u16string name(path, path + std::char_traits<char>::length(path));
  for (auto _ : state) {
    VXL_HANDLE h = VEXLARION_LoadFromFileW2(name.c_str());
    const int32_t pages = VEXLARION_PageCount2(h);
    size_t chars = 0;
    for (int32_t p = 1; p <= pages; ++p) {
      VEXLARION_SelectPage2(h, p);
      chars += std::char_traits<char16_t>::length(VEXLARION_GetTextW2(h));
    }
    benchmark::DoNotOptimize(chars);
    VEXLARION_Close(h);
  }
}
BENCHMARK_CAPTURE(ExtractAll, freeculture, "../shared/corpus/perf/freeculture.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExtractAll, tracemonkey, "../shared/corpus/perf/tracemonkey.pdf")->Unit(benchmark::kMillisecond);

void BM_WordMerging(benchmark::State& state) {
  // 20,000 runs: glyph pairs that join into words along 200 lines.
  std::mt19937 rng(5);
  for (auto _ : state) {
    vx::TWordBuilder b;
    for (int i = 0; i < 20000; ++i) {
      const float x = float(i % 100) * 6, y = float(i / 100) * 12;
      b.Add(vx::IdentityMatrix, u"ab", {255, 0, 0, 0}, "F", 10, x * 100, y * 100, (i % 3 == 2 ? 550 : 600), 900);
    }
    benchmark::DoNotOptimize(b.Records().size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 20000);
}
BENCHMARK(BM_WordMerging)->Unit(benchmark::kMillisecond);

}  // namespace
