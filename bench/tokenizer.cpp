// Tokenising speed on a few MB of path content: tokens alone, and a minimal walk that collects
// operands and pops them as numbers the way path operators do.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "render/uTokenizer.h"

namespace {

const std::string& PathContent() {
  static const std::string data = [] {
    std::mt19937 rng(11);
    auto num = [&] { return std::to_string(rng() % 6000 / 10.0).substr(0, 5); };
    std::string s;
    while (s.size() < (4u << 20)) {
      s += "q 1 0 0 1 " + num() + " " + num() + " cm 0.2 0.4 0.6 rg\n";
      s += num() + " " + num() + " m " + num() + " " + num() + " l\n";
      s += num() + " " + num() + " " + num() + " " + num() + " " + num() + " " + num() + " c\n";
      s += num() + " " + num() + " " + num() + " " + num() + " re f Q\n";
    }
    return s;
  }();
  return data;
}

void BM_Tokens(benchmark::State& state) {
  const std::string& content = PathContent();
  for (auto _ : state) {
    vx::TTokenizer t(content);
    int64_t tokens = 0;
    while (!t.NextToken().empty()) ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(content.size()));
}
BENCHMARK(BM_Tokens)->Unit(benchmark::kMillisecond);

bool IsOperator(std::string_view tok) {
  unsigned char c = static_cast<unsigned char>(tok[0]);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void BM_OperandsAndNumbers(benchmark::State& state) {
  const std::string& content = PathContent();
  for (auto _ : state) {
    vx::TTokenizer t(content);
    float sum = 0;
    for (std::string_view tok = t.NextToken(); !tok.empty(); tok = t.NextToken()) {
      if (!IsOperator(tok)) {
        t.PushLastToken();
        continue;
      }
      while (t.FStack.Count > 0) sum += t.PopSingle();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(content.size()));
}
BENCHMARK(BM_OperandsAndNumbers)->Unit(benchmark::kMillisecond);

}  // namespace
