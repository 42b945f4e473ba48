// Decoding speed of the general stream filters on a few MB of content-like data.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "core/uCompression.h"
#include "tests/support/LzwEncoder.h"
#include "tests/support/ZlibCompress.h"

namespace {

const std::string& Content() {
  static const std::string data = [] {
    std::mt19937 rng(7);
    std::string s;
    while (s.size() < (4u << 20))
      s += "BT /F" + std::to_string(rng() % 4) + " 9.5 Tf " + std::to_string(rng() % 600) + " " +
           std::to_string(rng() % 800) + " Td (word" + std::to_string(rng() % 5000) + ") Tj ET\n";
    return s;
  }();
  return data;
}

std::string Deflate(const std::string& data) { return vxtest::ZlibCompress(data, 6); }

void BM_Inflate(benchmark::State& state) {
  const std::string z = Deflate(Content());
  for (auto _ : state) benchmark::DoNotOptimize(vx::InflateString(z));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Content().size()));
}
BENCHMARK(BM_Inflate)->Unit(benchmark::kMillisecond);

void BM_InflatePngRows(benchmark::State& state) {
  // An image-like stream: 1000-byte rows, every row tagged Paeth.
  std::string rows;
  std::mt19937 rng(3);
  for (int r = 0; r < 4000; ++r) {
    rows += '\x04';
    for (int j = 0; j < 1000; ++j) rows += char(rng() % 8);
  }
  const std::string z = Deflate(rows);
  vx::TFlateDecodeParameters p;
  p.Predictor = 12;
  p.Columns = 1000;
  for (auto _ : state) benchmark::DoNotOptimize(vx::DecodeFlate(z, p));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
}
BENCHMARK(BM_InflatePngRows)->Unit(benchmark::kMillisecond);

void BM_LZW(benchmark::State& state) {
  const std::string enc = vxtest::LzwEncode(Content(), true);
  vx::TLZWDecoder d;
  const vx::TLZWDecodeParameters p;
  for (auto _ : state) benchmark::DoNotOptimize(d.DecompressEarly(enc, p));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Content().size()));
}
BENCHMARK(BM_LZW)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

void BM_PngPredictor(benchmark::State& state) {
  const char tag = char(state.range(0));
  std::string rows;
  std::mt19937 rng(3);
  for (int r = 0; r < 4000; ++r) {
    rows += tag;
    for (int j = 0; j < 1000; ++j) rows += char(rng() % 8);
  }
  for (auto _ : state) benchmark::DoNotOptimize(vx::PredictorProcess(rows, 1000, 12, 8, 1));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
}
BENCHMARK(BM_PngPredictor)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
