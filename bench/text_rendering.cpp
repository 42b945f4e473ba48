// Drawing text: every page of the perf corpus files rendered at 150 dpi through the exports.
#include <benchmark/benchmark.h>
#include <vexlarion/vexlarion.h>
#include <vexlarion/vxl_bitmap.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

void RenderAll(benchmark::State& state, const char* path, int32_t pageLimit) {
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("corpus file missing");
    return;
  }
  uintptr_t token = 0;
  VxlGdiplusStartup(&token);
  const std::u16string name(path, path + std::char_traits<char>::length(path));
  VXL_HANDLE h = VEXLARION_LoadFromFileW2(name.c_str());
  const int32_t pages = std::min(VEXLARION_PageCount2(h), pageLimit);
  for (auto _ : state) {
    for (int32_t p = 1; p <= pages; ++p) {
      VEXLARION_SelectPage2(h, p);
      GpBitmap* bitmap = nullptr;
      const int32_t w = int32_t(std::ceil(VEXLARION_PageWidth2(h) * 150 / 72.0));
      const int32_t ht = int32_t(std::ceil(VEXLARION_PageHeight2(h) * 150 / 72.0));
      if (!VEXLARION_Rasterize2(h, 150, 0, &bitmap, w, ht, 0, 0)) state.SkipWithError("a page did not render");
      if (bitmap) VxlDisposeImage(bitmap);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * pages);
  VEXLARION_Close(h);
  VxlGdiplusShutdown(token);
}
BENCHMARK_CAPTURE(RenderAll, tracemonkey, "../shared/corpus/perf/tracemonkey.pdf", 14)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderAll, freeculture_first_40, "../shared/corpus/perf/freeculture.pdf", 40)
    ->Unit(benchmark::kMillisecond);

}  // namespace
