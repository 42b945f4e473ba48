// Glyph painting from cached coverage masks: the cache lookup per glyph, and a page's worth of
// glyphs blended onto a 150 dpi Letter page, straight into the pixels (solid colour under a
// rectangular clip) and through cairo (a clip that is not a rectangle).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchDrawingLayer.h"
#include "platform/gdiplus/GdiPlus.h"
#include "render/GlyphMaskCache.h"

using namespace vx::gdip;

namespace {

constexpr int kW = 1275, kH = 1650;
constexpr int kGlyphs = 4000;  // a dense page of text

using Session = vxbench::DrawingLayer;

// 60 glyph-like shapes: rings of different sizes.
std::vector<std::unique_ptr<vx::TGenericShape>> Shapes() {
  std::vector<std::unique_ptr<vx::TGenericShape>> v;
  for (int i = 0; i < 60; ++i) {
    auto s = std::make_unique<vx::TGenericShape>();
    const float r = 3.0f + float(i % 7), k = 0.55f * r;
    s->AddMoveToPath(r, 0);
    s->AddBezierToPath(r, k, k, r, 0, r);
    s->AddBezierToPath(-k, r, -r, k, -r, 0);
    s->AddBezierToPath(-r, -k, -k, -r, 0, -r);
    s->AddBezierToPath(k, -r, r, -k, r, 0);
    s->ClosePath();
    v.push_back(std::move(s));
  }
  return v;
}

void BM_GlyphMaskLookup(benchmark::State& state) {
  Session session;
  const auto shapes = Shapes();
  vx::TGlyphMaskCache cache;
  int x = 0, y = 0;
  for (auto _ : state) {
    for (int i = 0; i < kGlyphs; ++i) {
      const Affine m{1.2, 0, 0, -1.2, 20.0 + (i % 100) * 12.3, 30.0 + (i / 100) * 40.1};
      benchmark::DoNotOptimize(cache.Find(*shapes[size_t(i * 7) % shapes.size()], m, true, x, y));
    }
  }
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_GlyphMaskLookup);

// Arg 0: a rectangular clip (the direct blend); 1: a clip that is not a rectangle (cairo).
void BM_GlyphMaskPaint(benchmark::State& state) {
  Session session;
  const auto shapes = Shapes();
  vx::TGlyphMaskCache cache;
  std::vector<MaskPlacement> run;
  for (int i = 0; i < kGlyphs; ++i) {
    const Affine m{1.2, 0, 0, -1.2, 20.0 + (i % 100) * 12.3, 30.0 + (i / 100) * 40.1};
    int x = 0, y = 0;
    if (const CoverageMask* mask = cache.Find(*shapes[size_t(i * 7) % shapes.size()], m, true, x, y))
      run.push_back({mask, x, y});
  }
  Bitmap page(kW, kH, PixelFormat32bppPARGB);
  Graphics g(&page);
  if (state.range(0) == 0) {
    g.SetClip(RectF(10, 10, kW - 20, kH - 20));
  } else {
    const PointF clip[] = {{0, 0}, {float(kW), 0}, {float(kW), float(kH)}, {1, float(kH)}};
    GraphicsPath p;
    p.AddPolygon(clip, 4);
    g.SetClip(&p);
  }
  SolidBrush brush{Color(255, 10, 10, 10)};
  for (auto _ : state) benchmark::DoNotOptimize(g.FillMasks(&brush, run.data(), run.size()));
  state.SetItemsProcessed(state.iterations() * int64_t(run.size()));
}
BENCHMARK(BM_GlyphMaskPaint)->Arg(0)->Arg(1);

}  // namespace

namespace {

// Making one mask: a glyph-sized ring (Arg 0) and a one-pixel square (Arg 1, the fixed cost).
void BM_GlyphMaskRender(benchmark::State& state) {
  Session session;
  GraphicsPath path(FillModeWinding);
  if (state.range(0) == 0) {
    path.AddEllipse(0.25f, 0.5f, 14, 16);
    path.AddEllipse(3.25f, 3.5f, 8, 10);
  } else {
    path.AddRectangle(RectF(0.25f, 0.25f, 1, 1));
  }
  CoverageMaskRenderer renderer;
  CoverageMask mask;
  for (auto _ : state) benchmark::DoNotOptimize(renderer.Render(path, true, 256, &mask));
}
BENCHMARK(BM_GlyphMaskRender)->Arg(0)->Arg(1);

}  // namespace
