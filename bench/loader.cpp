// Document loading speed on the larger corpus files: the load alone, and the load followed by
// decoding every object; and the repair scan of a file whose cross-reference is lost.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "core/uPDFParser.h"

namespace {

const char* const kFiles[] = {"freeculture.pdf", "tracemonkey.pdf", "VectorApple.pdf", "issue5567.pdf",
                              "test_natural.pdf"};

std::string ReadPerfFile(const char* name) {
  std::ifstream in(std::string("../shared/corpus/perf/") + name, std::ios::binary | std::ios::ate);
  std::string bytes(in ? static_cast<size_t>(in.tellg()) : 0, '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void Run(benchmark::State& state, bool decodeAll, bool breakXref) {
  std::string bytes = ReadPerfFile(kFiles[state.range(0)]);
  if (bytes.empty()) {
    state.SkipWithError("corpus file missing");
    return;
  }
  if (breakXref) bytes.replace(bytes.rfind("startxref"), 9, "startxrex");
  state.SetLabel(kFiles[state.range(0)]);
  for (auto _ : state) {
    vx::TPDFDocument doc;
    benchmark::DoNotOptimize(doc.LoadPDF(bytes));
    if (decodeAll) doc.ForEachIndirectObject([](vx::TPDFIndirectObject& io) { io.GetObject(); });
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_Load(benchmark::State& state) { Run(state, false, false); }
void BM_LoadAndDecodeAll(benchmark::State& state) { Run(state, true, false); }
void BM_LoadRepaired(benchmark::State& state) { Run(state, false, true); }

BENCHMARK(BM_Load)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndDecodeAll)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRepaired)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
