// A page of about 6,000 Type 3 glyphs: a font of path glyphs and one of image-mask glyphs (as TeX
// bitmap fonts are), 26 glyphs each, rendered at 150 and 72 dpi with a fresh font cache so that
// each glyph is recorded once on the page, and with the rasters kept (the cost of each use).
// VX_BENCH_PDF_OUT writes the page for the peers.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchDocument.h"
#include "fonts/uFont.h"
#include "render/uRasterizer.h"

namespace {

std::string Stream(const std::string& data) {
  return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string Document() {
  // Objects 5 and 6 are the fonts, 7.. the glyph procedures: 26 path glyphs, then 26 masks.
  std::vector<std::string> extra(2);
  std::string pathProcs, maskProcs, diffs = "[97", widths;
  for (int g = 0; g < 26; ++g) {
    const std::string name = std::string(1, char('a' + g));
    const int w = 400 + g * 10;
    // A stem, a bowl and a slanted bar, differing per glyph.
    extra.push_back(Stream(std::to_string(w) + " 0 0 -10 " + std::to_string(w) + " 700 d1 50 0 m 50 " +
                           std::to_string(400 + g * 10) + " l 120 " + std::to_string(400 + g * 10) + " l 120 0 l h " +
                           "150 100 m 150 " + std::to_string(250 + g * 5) + " 350 " + std::to_string(250 + g * 5) +
                           " 350 100 c 330 80 l 170 80 l h " + std::to_string(100 + g) + " 600 m 300 690 l 310 670 l " +
                           std::to_string(110 + g) + " 580 l h f"));
    pathProcs += " /" + name + " " + std::to_string(7 + g) + " 0 R";
    diffs += " /" + name;
    widths += " " + std::to_string(w);
  }
  for (int g = 0; g < 26; ++g) {
    // 16 x 20 pixel masks, as a 600 dpi bitmap font's glyphs at small sizes are.
    std::string bits;
    for (int row = 0; row < 20; ++row)
      for (int b = 0; b < 2; ++b) bits.push_back(char(((row * 7 + g * 13 + b * 5) % 3 == 0) ? 0x0F : 0xF0 ^ (g + row)));
    extra.push_back(Stream("500 0 0 0 500 625 d1 q 500 0 0 625 0 0 cm BI /IM true /W 16 /H 20 /BPC 1 ID " + bits +
                           " EI Q"));
    maskProcs += " /" + std::string(1, char('a' + g)) + " " + std::to_string(33 + g) + " 0 R";
  }
  const std::string enc = "/Encoding << /Differences " + diffs + "] >> /FirstChar 97 /LastChar 122";
  extra[0] = "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 -10 700 700] "
             "/CharProcs <<" + pathProcs + " >> " + enc + " /Widths [" + widths + "] >>";
  std::string maskWidths;
  for (int g = 0; g < 26; ++g) maskWidths += " 500";
  extra[1] = "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 500 625] "
             "/CharProcs <<" + maskProcs + " >> " + enc + " /Widths [" + maskWidths + "] >>";

  std::string content = "BT 9 TL 30 770 Td\n";
  const std::string line = "(the quick brown fox jumps over lazy dogs and packs my box with five dozen jugs) Tj T*\n";
  for (int i = 0; i < 82; ++i) content += std::string(i % 2 ? "/M 8 Tf " : "/P 8 Tf ") + line;
  content += "ET";
  return vxbench::OnePageDocument(content, "<< /Font << /P 5 0 R /M 6 0 R >> >>", extra);
}

vxbench::Session& Shared() {
  static vxbench::Session s(Document(), "type3");
  return s;
}

// One render of the page; Fonts holds the glyph rasters (fresh: every glyph is recorded again).
void Render(vxbench::Session& S, vx::TFonts& Fonts, vx::gdip::Bitmap& Bitmap, float Dpi) {
  vx::TPostScriptRasterizer r(&S.doc, vx::TRasterizerMode::rmRendering);
  r.FDPI = Dpi;
  r.FFonts = &Fonts;
  r.FGPFlateImage = &Bitmap;
  r.FDestination = vx::TRasterizerDestLog::rdlGpFlateImage;
  r.FDestinationDevice = vx::TRasterizerDestDev::rddForScreen;
  r.ProcessCurrentPage(1, false);
}

void BM_RenderType3Page(benchmark::State& state, float Dpi) {
  vxbench::Session& s = Shared();
  vx::gdip::Bitmap bitmap(int32_t(8.5f * Dpi), int32_t(11 * Dpi), vx::gdip::PixelFormat32bppPARGB);
  for (auto _ : state) {
    vx::TFonts fonts(&s.doc);
    Render(s, fonts, bitmap, Dpi);
  }
}
void BM_RenderType3Page150dpi(benchmark::State& state) { BM_RenderType3Page(state, 150); }
void BM_RenderType3Page72dpi(benchmark::State& state) { BM_RenderType3Page(state, 72); }
BENCHMARK(BM_RenderType3Page150dpi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderType3Page72dpi)->Unit(benchmark::kMillisecond);

// The same page with every raster already recorded: what each use of a glyph costs.
void BM_DrawRecordedType3Glyphs150dpi(benchmark::State& state) {
  vxbench::Session& s = Shared();
  vx::gdip::Bitmap bitmap(1275, 1650, vx::gdip::PixelFormat32bppPARGB);
  vx::TFonts fonts(&s.doc);
  Render(s, fonts, bitmap, 150);
  for (auto _ : state) Render(s, fonts, bitmap, 150);
}
BENCHMARK(BM_DrawRecordedType3Glyphs150dpi)->Unit(benchmark::kMillisecond);

}  // namespace
