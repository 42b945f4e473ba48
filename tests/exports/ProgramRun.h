// Running programs from the tests: the command-line host and peer tools, with both output
// streams captured and sanitizer reports kept apart from ordinary failures.
#pragma once

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace vxtest {

struct ProgramRun {
  int status = -1;  // exit status; 128 + signal for a signal; -1 when it could not start
  std::string out, err;
};

// The tool beside this test's build: $VX_TOOL, else <build>/tools/vexlarion.
std::filesystem::path ToolPath();
// This process's environment, with sanitizer reports given exit statuses of their own (86 and
// 87), so that they cannot pass for "the file cannot be loaded".
std::vector<std::string> ChildEnvironment();
// Runs Argv (Argv[0] looked up on PATH) and waits for it.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment);
inline ProgramRun RunProgram(const std::vector<std::string>& argv) {
  return RunProgram(argv, ChildEnvironment());
}

// Runs Job(i) for i in [0, Count) on as many threads as there are cores (8 at most).
template <class F>
inline void ParallelFor(size_t count, F&& job) {
  std::atomic<size_t> next{0};
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < workers; ++t)
    threads.emplace_back([&] {
      for (size_t i; (i = next++) < count;) job(i);
    });
  for (auto& t : threads) t.join();
}

}  // namespace vxtest
