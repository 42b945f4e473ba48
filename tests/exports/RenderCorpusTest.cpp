// vexlarion render over the shared corpus: the first page of every file at a low resolution,
// many runs at once, none crashing, hanging or tripping a sanitizer. Skipped without the corpus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "exports/ExportFixtures.h"
#include "exports/ProgramRun.h"
#include "exports/RenderFixtures.h"
#include "support/CorpusManifest.h"

namespace vxtest {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = kCorpusDir;

// Far beyond any page's time at this resolution: only a run that never ends reaches it.
constexpr const char* kHangSeconds = "300";

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  for (const auto& row : CorpusManifestRows())
    if (!row.empty()) files.push_back(row[0]);
  return files;
}

TEST(RenderCorpus, FirstPageOfEveryFile) {
  if (!fs::exists(kCorpus / "manifest.tsv")) GTEST_SKIP() << "corpus not found at " << kCorpus;
  if (std::system("timeout --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "timeout (coreutils) not found";
  const fs::path tool = ToolPath();
  ASSERT_TRUE(fs::exists(tool)) << tool;
  const std::vector<std::string> files = CorpusFiles();
  ASSERT_FALSE(files.empty());
  const std::vector<std::string> env = ChildEnvironment();
  ScratchDir dir;

  std::mutex mu;
  std::vector<std::string> faults;
  int rendered = 0, failed = 0, locked = 0;
  ParallelFor(files.size(), [&](size_t i) {
    const std::string out = (dir.Path() / (std::to_string(i) + ".ppm")).string();
    const ProgramRun r = RunProgram({"timeout", "-k", "10", kHangSeconds, tool.string(), "render",
                                     (kCorpus / files[i]).string(), "-o", out, "--dpi", "20"},
                                    env);
    std::string fault;
    if (r.status == 124 || r.status == 128 + 9)
      fault = "did not finish";
    else if (r.status == 0 && ReadPpm(out).width == 0)
      fault = "exit 0 without an image";
    else if (r.status != 0 && r.status != 1 && r.status != 3)
      fault = "exit " + std::to_string(r.status);
    fs::remove(out);
    std::lock_guard<std::mutex> lock(mu);
    if (!fault.empty()) faults.push_back(files[i] + ": " + fault + "\n" + r.err.substr(0, 3000));
    if (r.status == 0) ++rendered;
    if (r.status == 1) ++failed;
    if (r.status == 3) ++locked;
  });
  std::cout << "[ corpus   ] " << files.size() << " files: " << rendered << " rendered, " << failed
            << " not loaded or not rendered, " << locked << " need a password\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults; first:\n" << faults.front();
  for (size_t i = 1; i < faults.size() && i < 20; ++i) std::cout << "  " << faults[i].substr(0, 200) << "\n";
  EXPECT_GT(rendered, static_cast<int>(files.size() * 3 / 4));
}

}  // namespace
}  // namespace vxtest
