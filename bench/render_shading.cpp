// Rendering at 300 dpi a letter page filled by a radial shading, one filled by a tiling pattern
// of small cells (turned and not), and one of axial bands. VX_BENCH_PDF_OUT=DIR/%s.pdf writes the
// pages (radial, tiling, tiling-aligned, axial) for timing the peers on them.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchRender.h"

namespace {

const std::string kRainbow =
    "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions ["
    "<< /FunctionType 2 /Domain [0 1] /C0 [1 0.9 0.2] /C1 [0.2 0.5 1] /N 1 >> "
    "<< /FunctionType 2 /Domain [0 1] /C0 [0.2 0.5 1] /C1 [0.1 0 0.3] /N 1.5 >> ] >>";

std::string RadialPage() {
  return vxbench::OnePageDocument("/Sh sh", "<< /Shading << /Sh 5 0 R >> >>",
                                  {"<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [250 500 20 306 396 520] "
                                   "/Extend [true true] /Function " + kRainbow + " >>"});
}

std::string TilingPage(const std::string& matrix) {
  // Cells of 6 points: a disc and a diagonal.
  const std::string cell =
      "0.2 0.4 0.8 rg 3 3 m 4.66 3 4.66 5.4 3 5.4 c 1.34 5.4 1.34 3 3 3 c f 0.8 0.1 0.1 RG 0.5 w 0 0 m 6 6 l S";
  return vxbench::OnePageDocument(
      "/Pattern cs /P scn 0 0 612 792 re f", "<< /Pattern << /P 5 0 R >> >>",
      {"<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 6 6] /XStep 6 /YStep 6 /Matrix [" + matrix +
       "] /Resources << >> /Length " + std::to_string(cell.size()) + " >>\nstream\n" + cell + "\nendstream"});
}

std::string AxialPage() {
  std::string content;
  for (int i = 0; i < 8; ++i)
    content += "q 0 " + std::to_string(i * 99) + " 612 99 re W n 1 0 0 1 0 " + std::to_string(i * 99) + " cm /Sh sh Q\n";
  return vxbench::OnePageDocument(content, "<< /Shading << /Sh 5 0 R >> >>",
                                  {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 612 99] "
                                   "/Extend [true true] /Function " + kRainbow + " >>"});
}

void BM_RadialShadingPage300dpi(benchmark::State& state) {
  static vxbench::Session s(RadialPage(), "radial");
  vxbench::RenderLetterPage(state, s, 300);
}
BENCHMARK(BM_RadialShadingPage300dpi)->Unit(benchmark::kMillisecond);

// On a lattice turned by 5 degrees, and on the page's own axes.
void BM_SmallCellTilingPage300dpi(benchmark::State& state) {
  static vxbench::Session s(TilingPage("0.996 0.087 -0.087 0.996 0 0"), "tiling");
  vxbench::RenderLetterPage(state, s, 300);
}
BENCHMARK(BM_SmallCellTilingPage300dpi)->Unit(benchmark::kMillisecond);

void BM_SmallCellTilingAlignedPage300dpi(benchmark::State& state) {
  static vxbench::Session s(TilingPage("1 0 0 1 0 0"), "tiling-aligned");
  vxbench::RenderLetterPage(state, s, 300);
}
BENCHMARK(BM_SmallCellTilingAlignedPage300dpi)->Unit(benchmark::kMillisecond);

void BM_AxialBandsPage300dpi(benchmark::State& state) {
  static vxbench::Session s(AxialPage(), "axial");
  vxbench::RenderLetterPage(state, s, 300);
}
BENCHMARK(BM_AxialBandsPage300dpi)->Unit(benchmark::kMillisecond);

}  // namespace
