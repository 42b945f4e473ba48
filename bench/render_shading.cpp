// Rendering at 300 dpi a letter page filled by a radial shading, one filled by a tiling pattern
// of small cells (turned and not), and one of axial bands; at 150 dpi a page of tensor-product
// patches, whole and under a curved clip. VX_BENCH_PDF_OUT=DIR/%s.pdf writes the
// pages (radial, tiling, tiling-aligned, axial) for timing the peers on them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// 8 x 8 tensor-product patches over the page with bowed sides, 16-bit coordinates and RGB corners.
std::string TensorMeshPage(const std::string& clip) {
  std::string data;
  auto put16 = [&](double v, double range) {
    const auto u = uint16_t(std::lround(std::clamp(v / range, 0.0, 1.0) * 65535));
    data += char(u >> 8);
    data += char(u & 0xff);
  };
  for (int pi = 0; pi < 8; ++pi)
    for (int pj = 0; pj < 8; ++pj) {
      data += char(0);  // flag: a patch of its own
      auto point = [&](int u, int v) {
        const double x = (pi + u / 3.0) * 76.5, y = (pj + v / 3.0) * 99;
        put16(x + 9 * std::sin(y / 40.0), 612);
        put16(y + 7 * std::cos(x / 35.0), 792);
      };
      // Boundary from (0,0) up the first edge and round, then the inner four.
      static const int kNet[16][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 2},
                                      {3, 1}, {3, 0}, {2, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}};
      for (const auto& n : kNet) point(n[0], n[1]);
      for (int c = 0; c < 4; ++c) {
        data += char(uint8_t(30 * pi + 20 * c));
        data += char(uint8_t(30 * pj + 40 * (c & 1)));
        data += char(uint8_t(255 - 25 * (pi + pj)));
      }
    }
  return vxbench::OnePageDocument(clip + " /Sh sh", "<< /Shading << /Sh 5 0 R >> >>",
                                  {"<< /ShadingType 7 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 "
                                   "/BitsPerFlag 8 /Decode [0 612 0 792 0 1 0 1 0 1] /Length " +
                                   std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream"});
}

void BM_TensorMeshPage150dpi(benchmark::State& state) {
  static vxbench::Session s(TensorMeshPage(""), "tensor-mesh");
  vxbench::RenderLetterPage(state, s, 150);
}
BENCHMARK(BM_TensorMeshPage150dpi)->Unit(benchmark::kMillisecond);

void BM_TensorMeshCurvedClipPage150dpi(benchmark::State& state) {
  static vxbench::Session s(
      TensorMeshPage("306 40 m 560 40 580 752 306 752 c 32 752 52 40 306 40 c W n"), "tensor-mesh-clipped");
  vxbench::RenderLetterPage(state, s, 150);
}
BENCHMARK(BM_TensorMeshCurvedClipPage150dpi)->Unit(benchmark::kMillisecond);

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
