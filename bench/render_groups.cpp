// Rendering at 300 dpi a letter page whose full-page form is a transparency group composited in
// Multiply over a striped backdrop, once plainly and once under a luminosity soft mask; and the
// same triangles painted directly under both, each through a layer of its own.
// VX_BENCH_PDF_OUT=DIR/%s.pdf writes the pages (group, group-smask, direct-smask) for timing the
// peers on them.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchRender.h"

namespace {

std::string Stream(const std::string& entries, const std::string& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string GroupPage(bool SoftMask, bool Direct = false) {
  std::string backdrop;
  for (int i = 0; i < 12; ++i)
    backdrop += std::to_string(0.3 + 0.05 * i) + " 0.6 0.4 rg 0 " + std::to_string(i * 66) + " 612 66 re f\n";
  std::string form;
  for (int i = 0; i < 10; ++i)
    form += "0.2 " + std::to_string(0.1 * i) + " 0.9 rg " + std::to_string(30 + i * 50) + " 40 m " +
            std::to_string(330 + i * 20) + " 760 l " + std::to_string(580 - i * 30) + " 100 l f\n";
  const std::string state = SoftMask ? "<< /BM /Multiply /SMask << /S /Luminosity /G 7 0 R >> >>" : "<< /BM /Multiply >>";
  return vxbench::OnePageDocument(
      backdrop + "/GS gs " + (Direct ? form : "/F Do"), "<< /XObject << /F 5 0 R >> /ExtGState << /GS 6 0 R >> >>",
      {Stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Group << /S /Transparency >>", form), state,
       Stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Group << /S /Transparency >>",
              "0.5 g 0 0 306 792 re f 0.2 g 306 0 306 396 re f")});
}

void BM_FullPageGroup300dpi(benchmark::State& state) {
  static vxbench::Session s(GroupPage(false), "group");
  vxbench::RenderLetterPage(state, s, 300);
}
BENCHMARK(BM_FullPageGroup300dpi)->Unit(benchmark::kMillisecond);

void BM_FullPageGroupSoftMask300dpi(benchmark::State& state) {
  static vxbench::Session s(GroupPage(true), "group-smask");
  vxbench::RenderLetterPage(state, s, 300);
}
BENCHMARK(BM_FullPageGroupSoftMask300dpi)->Unit(benchmark::kMillisecond);

void BM_DirectPathsSoftMask300dpi(benchmark::State& state) {
  static vxbench::Session s(GroupPage(true, true), "direct-smask");
  vxbench::RenderLetterPage(state, s, 300);
}
BENCHMARK(BM_DirectPathsSoftMask300dpi)->Unit(benchmark::kMillisecond);

}  // namespace
