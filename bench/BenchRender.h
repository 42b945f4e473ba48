// The rendering loop of the page benchmarks: the session's page drawn into one letter-size
// bitmap at a resolution, once per iteration.
#pragma once

#include <benchmark/benchmark.h>

#include "bench/BenchDocument.h"
#include "render/uRasterizer.h"

namespace vxbench {

inline void RenderLetterPage(benchmark::State& state, Session& s, float Dpi) {
  vx::gdip::Bitmap bitmap(int32_t(8.5f * Dpi), int32_t(11 * Dpi), vx::gdip::PixelFormat32bppPARGB);
  for (auto _ : state) {
    vx::TPostScriptRasterizer r(&s.doc, vx::TRasterizerMode::rmRendering);
    r.FDPI = Dpi;
    r.FGPFlateImage = &bitmap;
    r.FDestination = vx::TRasterizerDestLog::rdlGpFlateImage;
    r.FDestinationDevice = vx::TRasterizerDestDev::rddForScreen;
    r.ProcessCurrentPage(1, false);
  }
}

}  // namespace vxbench
