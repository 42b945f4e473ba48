// Decoding a large image (DCT and Flate) into its bitmap, and drawing a page that places one at
// 150 dpi.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchDocument.h"
#include "core/PDFDocument.h"
#include "core/uPages.h"
#include "images/uImageParser.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/codecs/JpegEncoder.h"
#include "render/uRasterizer.h"

namespace {

constexpr int kWidth = 2400, kHeight = 1800;

// A photo-like RGB picture: smooth gradients with some texture.
std::vector<uint8_t> Pixels() {
  std::vector<uint8_t> p(size_t(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* q = &p[(size_t(y) * kWidth + x) * 3];
      q[0] = uint8_t(x * 255 / kWidth);
      q[1] = uint8_t(y * 255 / kHeight);
      q[2] = uint8_t(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.03));
    }
  return p;
}

std::string Jpeg(const std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> bgr(rgb.size());
  for (size_t i = 0; i < rgb.size(); i += 3) bgr[i] = rgb[i + 2], bgr[i + 1] = rgb[i + 1], bgr[i + 2] = rgb[i];
  namespace codecs = vx::gdip::codecs;
  codecs::ImageView view{kWidth, kHeight, kWidth * 3, codecs::ViewFormat::BGR24, bgr.data()};
  codecs::MemorySink sink;
  codecs::EncodeJpeg(view, 85, sink);
  return sink.bytes;
}

std::string Deflate(const std::vector<uint8_t>& data) {
  uLongf len = compressBound(uLong(data.size()));
  std::string out(len, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &len, data.data(), uLong(data.size()), 6);
  out.resize(len);
  return out;
}

// A page of 612 x 792 points showing the image over most of it.
std::string ImageDocument(const std::string& filter, const std::string& data) {
  return vxbench::OnePageDocument(
      "q 576 0 0 432 18 180 cm /Im Do Q", "<< /XObject << /Im 5 0 R >> >>",
      {"<< /Type /XObject /Subtype /Image /Width " + std::to_string(kWidth) + " /Height " + std::to_string(kHeight) +
       " /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /" + filter + " /Length " + std::to_string(data.size()) +
       " >>\nstream\n" + data + "\nendstream"});
}

struct Session {
  Session() {
    vx::gdip::GdiplusStartupInput in;
    vx::gdip::GdiplusStartup(&token, &in, nullptr);
    vx::InstallImageDecoding();
    const std::vector<uint8_t> pixels = Pixels();
    dct.LoadPDF(ImageDocument("DCTDecode", Jpeg(pixels)));
    flate.LoadPDF(ImageDocument("FlateDecode", Deflate(pixels)));
    for (vx::TPDFDocument* d : {&dct, &flate}) d->Pages()->SelectPage(1);
  }
  ~Session() { vx::gdip::GdiplusShutdown(token); }
  uintptr_t token = 0;
  vx::TPDFDocument dct, flate;
};

Session& Shared() {
  static Session s;
  return s;
}

vx::TPDFStream* ImageStream(vx::TPDFDocument& doc) { return vx::AsStream(doc.ResolveReference(5, 0)); }

void Decode(benchmark::State& state, vx::TPDFDocument& doc, vx::TImageDrawSize drawn = {}) {
  vx::TPDFStream* stream = ImageStream(doc);
  for (auto _ : state) {
    vx::TImageParser parser(&doc);
    parser.SetDrawSize(drawn);
    parser.LoadFromPDFStream(stream);
    parser.ComposeBitmap();
    benchmark::DoNotOptimize(parser.FComposedBitmap.get());
  }
}

void BM_DecodeDctImage(benchmark::State& state) { Decode(state, Shared().dct); }
BENCHMARK(BM_DecodeDctImage)->Unit(benchmark::kMillisecond);

// Drawn Arg device pixels wide (at the image's aspect): decoded smaller.
void BM_DecodeDctImageDrawnSmall(benchmark::State& state) {
  const float w = float(state.range(0));
  Decode(state, Shared().dct, {w, w * kHeight / kWidth});
}
BENCHMARK(BM_DecodeDctImageDrawnSmall)->Arg(150)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_DecodeFlateImage(benchmark::State& state) { Decode(state, Shared().flate); }
BENCHMARK(BM_DecodeFlateImage)->Unit(benchmark::kMillisecond);

// Decoded and drawn at 150 dpi, a fresh page list each time.
void DrawPage(benchmark::State& state, vx::TPDFDocument& doc) {
  vx::gdip::Bitmap bitmap(1275, 1650, vx::gdip::PixelFormat32bppPARGB);
  for (auto _ : state) {
    doc.LoadPages(false);  // a new page list: the image is decoded again
    doc.Pages()->SelectPage(1);
    vx::TPostScriptRasterizer r(&doc, vx::TRasterizerMode::rmRendering);
    r.FDPI = 150;
    r.FGPFlateImage = &bitmap;
    r.FDestination = vx::TRasterizerDestLog::rdlGpFlateImage;
    r.FDestinationDevice = vx::TRasterizerDestDev::rddForScreen;
    r.ProcessCurrentPage(1, false);
  }
}

void BM_DrawDctImagePage150dpi(benchmark::State& state) { DrawPage(state, Shared().dct); }
BENCHMARK(BM_DrawDctImagePage150dpi)->Unit(benchmark::kMillisecond);

void BM_DrawFlateImagePage150dpi(benchmark::State& state) { DrawPage(state, Shared().flate); }
BENCHMARK(BM_DrawFlateImagePage150dpi)->Unit(benchmark::kMillisecond);

}  // namespace
