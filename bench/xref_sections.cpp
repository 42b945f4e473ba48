// Loading files whose cross-reference comes in very many pieces: a chain of cross-reference
// stream sections linked by /Prev, and a classic table of one-entry subsections.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/uPDFParser.h"

namespace {

const char kCatalog[] = "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
const char kPages[] = "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";

void BigEndian(std::string& out, unsigned long long v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Sections cross-reference streams, each listing one object (the first also the catalogue and
// the page tree) and naming the one before it by /Prev.
std::string PrevChain(int sections) {
  std::string pdf = "%PDF-1.7\n";
  const size_t catalog = pdf.size();
  pdf += kCatalog;
  const size_t pages = pdf.size();
  pdf += kPages;
  size_t prev = 0;
  for (int i = 0; i < sections; ++i) {
    const int num = 3 + i;
    const size_t at = pdf.size();
    std::string rows, index;
    if (i == 0) {
      BigEndian(rows, 1, 1), BigEndian(rows, catalog, 4), BigEndian(rows, 0, 2);
      BigEndian(rows, 1, 1), BigEndian(rows, pages, 4), BigEndian(rows, 0, 2);
      index = "1 2 ";
    }
    BigEndian(rows, 1, 1), BigEndian(rows, at, 4), BigEndian(rows, 0, 2);
    index += std::to_string(num) + " 1";
    pdf += std::to_string(num) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(num + 1) +
           " /W [1 4 2] /Index [" + index + "] /Root 1 0 R";
    if (i > 0) pdf += " /Prev " + std::to_string(prev);
    pdf += " /Length " + std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\n";
    prev = at;
  }
  pdf += "startxref\n" + std::to_string(prev) + "\n%%EOF\n";
  return pdf;
}

// Objects objects, listed by a classic table of one subsection per object.
std::string OneEntrySubsections(int objects) {
  std::string pdf = "%PDF-1.7\n";
  std::string table = "xref\n0 1\n0000000000 65535 f\r\n";
  char entry[32];
  for (int num = 1; num <= objects; ++num) {
    std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", pdf.size());
    table += std::to_string(num) + " 1\n" + entry;
    if (num == 1)
      pdf += kCatalog;
    else if (num == 2)
      pdf += kPages;
    else
      pdf += std::to_string(num) + " 0 obj\n" + std::to_string(num) + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += table + "trailer\n<< /Size " + std::to_string(objects + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

void Load(benchmark::State& state, const std::string& pdf) {
  for (auto _ : state) {
    vx::TPDFDocument doc;
    if (doc.LoadPDF(pdf) != vx::TLumarexStatus::lxOK) {
      state.SkipWithError("the file did not load");
      return;
    }
    benchmark::DoNotOptimize(doc.XRefEntriesCount());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pdf.size()));
}

void BM_PrevSections(benchmark::State& state) { Load(state, PrevChain(static_cast<int>(state.range(0)))); }
void BM_OneEntrySubsections(benchmark::State& state) {
  Load(state, OneEntrySubsections(static_cast<int>(state.range(0))));
}

BENCHMARK(BM_PrevSections)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneEntrySubsections)->Arg(10000)->Arg(160000)->Unit(benchmark::kMillisecond);

}  // namespace
