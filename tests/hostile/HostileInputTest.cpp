// Every hostile file goes through load, information, rendering at 72 dpi and metadata in the
// command-line tool, each run in a child process under a memory and a CPU-time limit. A run
// passes when it ends with one of the tool's statuses, without a signal, a sanitizer report or
// running out of memory.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "exports/ProgramRun.h"
#include "hostile/HostileFiles.h"
#include "support/BombStreams.h"
#include "support/PdfWriter.h"

namespace vxtest {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the address sanitizer reserves terabytes of address space
#else
constexpr bool kSanitized = false;
#endif

// What a child may cost: the address space of the release build, and CPU seconds.
constexpr long kAddressSpaceKiB = 1L << 20;  // 1 GiB
constexpr int kCpuSeconds = kSanitized ? 120 : 20;
// The budget of one run's resident memory in the release build.
constexpr long kResidentBudgetKiB = 256L << 10;

ProgramRun RunLimited(const std::vector<std::string>& toolArgs, long addressSpaceKiB = kAddressSpaceKiB) {
  std::string limits = "ulimit -t " + std::to_string(kCpuSeconds);
  if (!kSanitized) limits += " && ulimit -v " + std::to_string(addressSpaceKiB);
  std::vector<std::string> argv = {"/bin/sh", "-c", limits + " && exec \"$0\" \"$@\"", ToolPath().string()};
  argv.insert(argv.end(), toolArgs.begin(), toolArgs.end());
  return RunProgram(argv);
}

class HostileInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(ToolPath())) << ToolPath();
    dir_ = fs::temp_directory_path() / ("vx-hostile-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(HostileInput, EveryFileLoadsRendersAndReadsWithinItsLimits) {
  const std::vector<HostileFile> files = HostileFiles();
  // VX_HOSTILE_DIR keeps a copy of every file (for fuzz seeds and measurements by hand).
  if (const char* keep = std::getenv("VX_HOSTILE_DIR")) {
    fs::create_directories(keep);
    for (const HostileFile& f : files) std::ofstream(fs::path(keep) / (f.name + ".pdf"), std::ios::binary) << f.pdf;
  }
  std::mutex lock;
  std::vector<std::string> failures;
  ParallelFor(files.size(), [&](size_t i) {
    const HostileFile& f = files[i];
    const fs::path pdf = dir_ / (f.name + ".pdf");
    std::ofstream(pdf, std::ios::binary) << f.pdf;
    const std::vector<std::vector<std::string>> runs = {
        {"info", pdf.string()},
        {"render", pdf.string(), "-o", (dir_ / (f.name + ".png")).string(), "--dpi", "72"},
        {"meta", pdf.string()},
    };
    for (const auto& args : runs) {
      const ProgramRun r = RunLimited(args);
      const bool status = r.status == 0 || r.status == 1 || r.status == 3;
      const bool memory = r.err.find("out of memory") == std::string::npos;
      if (status && memory) continue;
      std::lock_guard<std::mutex> g(lock);
      failures.push_back(f.name + " " + args[0] + ": status " + std::to_string(r.status) + "\n" + r.err.substr(0, 2000));
    }
  });
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
  for (const HostileFile& f : files) EXPECT_LT(f.pdf.size(), 100000u) << f.name;

  // The largest resident set of all the runs.
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  RecordProperty("PeakResidentKiB", std::to_string(usage.ru_maxrss));
  if (!kSanitized) {
    EXPECT_LT(usage.ru_maxrss, kResidentBudgetKiB);
  }
}

// However little memory there is, the tool ends with one of its statuses and a message, never
// with an abort: here a 15 MiB XMP packet, which the library returns, under tighter and tighter
// address-space limits.
TEST_F(HostileInput, OutOfMemoryEndsTheToolWithAStatus) {
  if (kSanitized) GTEST_SKIP() << "no address-space limit under the address sanitizer";
  PdfWriter w;
  w.Add("<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>");
  w.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  w.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  w.AddStream("/Type /Metadata /Subtype /XML /Filter /FlateDecode",
              DeflateRun("<?xpacket begin=\"\"?>", ' ', 15 << 20, "<?xpacket end=\"r\"?>"));
  w.SetTrailer("/Root 1 0 R");
  const fs::path pdf = dir_ / "metadata.pdf";
  std::ofstream(pdf, std::ios::binary) << w.Build();
  for (long mib = 60; mib <= 120; mib += 10) {
    const ProgramRun r = RunLimited({"meta", pdf.string()}, mib << 10);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << mib << " MiB: status " << r.status << "\n" << r.err;
    if (r.status == 1) {
      EXPECT_EQ(r.err.rfind("vexlarion: ", 0), 0u) << mib << " MiB: " << r.err;
    }
  }
}

}  // namespace
}  // namespace vxtest
