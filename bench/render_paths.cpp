// Rendering a path-heavy page at 150 dpi: fills, strokes, curves, dashes and clips. Also the walk
// alone (text extraction: no drawing), to separate interpreting from painting.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/PDFDocument.h"
#include "core/uPages.h"
#include "platform/gdiplus/GdiPlus.h"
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

// A one-page file with a classic cross-reference table.
std::string PathDocument() {
  const std::string content = PathContent();
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  };
  std::string pdf = "%PDF-1.7\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    std::string num = std::to_string(off);
    pdf += std::string(10 - num.size(), '0') + num + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// With VX_BENCH_PDF_OUT set, the page is also written there, so that peers can be timed on it.
void WriteDocumentForPeers(const std::string& pdf) {
  const char* path = std::getenv("VX_BENCH_PDF_OUT");
  if (!path || !*path) return;
  if (std::FILE* f = std::fopen(path, "wb")) {
    std::fwrite(pdf.data(), 1, pdf.size(), f);
    std::fclose(f);
  }
}

struct Session {
  Session() {
    vx::gdip::GdiplusStartupInput in;
    vx::gdip::GdiplusStartup(&token, &in, nullptr);
    const std::string pdf = PathDocument();
    WriteDocumentForPeers(pdf);
    doc.LoadPDF(pdf);
    doc.Pages()->SelectPage(1);
  }
  ~Session() { vx::gdip::GdiplusShutdown(token); }
  uintptr_t token = 0;
  vx::TPDFDocument doc;
};

Session& Shared() {
  static Session s;
  return s;
}

void BM_RenderPathPage150dpi(benchmark::State& state) {
  Session& s = Shared();
  vx::gdip::Bitmap bitmap(1275, 1650, vx::gdip::PixelFormat32bppPARGB);
  for (auto _ : state) {
    vx::TPostScriptRasterizer r(&s.doc, vx::TRasterizerMode::rmRendering);
    r.FDPI = 150;
    r.FGPFlateImage = &bitmap;
    r.FDestination = vx::TRasterizerDestLog::rdlGpFlateImage;
    r.FDestinationDevice = vx::TRasterizerDestDev::rddForScreen;
    r.ProcessCurrentPage(1, false);
  }
}
BENCHMARK(BM_RenderPathPage150dpi)->Unit(benchmark::kMillisecond);

void BM_WalkPathPageWithoutDrawing(benchmark::State& state) {
  Session& s = Shared();
  for (auto _ : state) {
    vx::TPostScriptRasterizer r(&s.doc, vx::TRasterizerMode::rmTextExtraction);
    r.ProcessCurrentPage(1, false);
  }
}
BENCHMARK(BM_WalkPathPageWithoutDrawing)->Unit(benchmark::kMillisecond);

}  // namespace
