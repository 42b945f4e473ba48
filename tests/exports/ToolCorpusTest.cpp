// The command-line host over the shared corpus: `vexlarion info` on every file without a
// crash, its page count against the peers' agreed counts, and its entries and page size against
// pdfinfo on a sample of clean files. Skipped when the corpus (or pdfinfo) is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "exports/ProgramRun.h"

namespace vxtest {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = "../shared/corpus";

struct Row {
  std::string path;
  int pages = -1;  // the agreed count of the three peers; -1 when they differ or are missing
  bool clean = false;
};

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, '\t')) cells.push_back(cell);
  cells.resize(std::max<size_t>(cells.size(), 11));
  return cells;
}

std::vector<Row> Manifest() {
  std::vector<Row> rows;
  std::ifstream in(kCorpus / "manifest.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const std::vector<std::string> c = SplitTabs(line);
    Row row{c[0]};
    if (!c[2].empty() && c[2] == c[3] && c[3] == c[4]) row.pages = std::atoi(c[2].c_str());
    row.clean = row.pages > 0 && c[7] == "0" && c[8] == "0" && c[9].empty();
    rows.push_back(row);
  }
  return rows;
}

// "Key: value" lines (value trimmed); the page line under "Page".
std::map<std::string, std::string> ParseLines(const std::string& text) {
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon), value = line.substr(colon + 1);
    if (key.size() > 5 && key.rfind("Page ", 0) == 0 && std::isdigit(static_cast<unsigned char>(key[5])))
      key = "Page";
    const size_t b = value.find_first_not_of(' ');
    value = b == std::string::npos ? "" : value.substr(b);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
    out.emplace(key, value);
  }
  return out;
}

const char* const kInfoKeys[] = {"Pages",    "Version", "Encrypted", "Title",        "Author", "Subject",
                                 "Keywords", "Creator", "Producer",  "CreationDate", "ModDate"};

// Every info line in order, then the page line when there are pages and WithPage.
bool WellFormedInfo(const std::string& out, bool withPage) {
  std::istringstream in(out);
  std::string line;
  for (const char* key : kInfoKeys) {
    if (!std::getline(in, line) || line.rfind(std::string(key) + ":", 0) != 0) return false;
  }
  if (!withPage || out.rfind("Pages: 0\n", 0) == 0) return !std::getline(in, line);
  return std::getline(in, line) && line.rfind("Page 1: ", 0) == 0 &&
         line.find(" pt, rotation ") != std::string::npos && !std::getline(in, line);
}

// A failure is one line on stderr. The document lines come first when the password is not
// accepted (no pages yet) and when a page cannot be read.
bool WellFormedFailure(const ProgramRun& r) {
  if (std::count(r.err.begin(), r.err.end(), '\n') != 1) return false;
  if (r.out.empty()) return r.status == 1;
  if (r.status == 3) return r.out.rfind("Pages: 0\n", 0) == 0 && WellFormedInfo(r.out, false);
  return r.status == 1 && r.err.find("cannot be read") != std::string::npos && WellFormedInfo(r.out, false);
}

// Differences from pdfinfo that are faults of the document core, not of the host; each is
// printed, not failed.
const std::map<std::string, std::string> kKnownCoreFaults = {
    // The /Info dictionary is the last object before the cross-reference stream, which its own
    // /Index does not list: the object's text runs on into that stream, and it is read as one.
    {"pdfcpu/pkg/testdata/Hybrid-PDF.pdf", "information dictionary read as a stream"},
};

class ToolCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kCorpus / "manifest.tsv")) GTEST_SKIP() << "corpus not found at " << kCorpus;
    tool_ = ToolPath();
    ASSERT_TRUE(fs::exists(tool_)) << "the tool is not at " << tool_;
    env_ = ChildEnvironment();
    rows_ = Manifest();
    ASSERT_FALSE(rows_.empty());
  }
  ProgramRun Info(const Row& row) {
    return RunProgram({tool_.string(), "info", (kCorpus / row.path).string()}, env_);
  }

  fs::path tool_;
  std::vector<std::string> env_;
  std::vector<Row> rows_;
};

TEST_F(ToolCorpus, InfoOnEveryFile) {
  std::mutex mu;
  std::vector<std::string> crashes, malformed, wrongCount;
  int loaded = 0, agreed = 0, needPassword = 0, notLoaded = 0;
  ParallelFor(rows_.size(), [&](size_t i) {
    const Row& row = rows_[i];
    const ProgramRun r = Info(row);
    std::lock_guard<std::mutex> lock(mu);
    if (r.status != 0 && r.status != 1 && r.status != 3) {
      crashes.push_back(row.path + ": status " + std::to_string(r.status) + "\n" + r.err.substr(0, 2000));
      return;
    }
    if (r.status == 1) ++notLoaded;
    if (r.status == 3) ++needPassword;
    if (r.status != 0) {
      if (!WellFormedFailure(r))
        malformed.push_back(row.path + ": status " + std::to_string(r.status) + "\n" + r.out + r.err);
      return;
    }
    if (!WellFormedInfo(r.out, true)) malformed.push_back(row.path + ":\n" + r.out);
    ++loaded;
    if (row.pages < 0) return;
    ++agreed;
    const int pages = std::atoi(ParseLines(r.out)["Pages"].c_str());
    if (pages != row.pages)
      wrongCount.push_back(row.path + ": " + std::to_string(pages) + " instead of " +
                           std::to_string(row.pages));
  });
  std::cout << "[ corpus   ] " << rows_.size() << " files: " << loaded << " described, " << notLoaded
            << " not loaded, " << needPassword << " need a password; " << agreed - wrongCount.size() << " of "
            << agreed << " agreed page counts matched\n";
  for (size_t i = 0; i < wrongCount.size() && i < 30; ++i) std::cout << "  " << wrongCount[i] << "\n";
  EXPECT_TRUE(crashes.empty()) << crashes.size() << " runs crashed; first: " << crashes.front();
  EXPECT_TRUE(malformed.empty()) << malformed.size() << " malformed outputs; first: " << malformed.front();
  ASSERT_GT(agreed, 0);
  EXPECT_GE(100.0 * (agreed - static_cast<int>(wrongCount.size())) / agreed, 99.5);
}

// pdfinfo's "Page size:   W x H pts ..." as two numbers.
bool PdfinfoPageSize(const std::string& value, double& w, double& h) {
  return std::sscanf(value.c_str(), "%lf x %lf", &w, &h) == 2;
}

TEST_F(ToolCorpus, EntriesAndPageSizeAgreeWithPdfinfo) {
  if (std::system("pdfinfo -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdfinfo not installed";
  std::vector<const Row*> clean;
  for (const Row& row : rows_)
    if (row.clean) clean.push_back(&row);
  ASSERT_GE(clean.size(), 50u);
  std::vector<const Row*> sample;
  for (size_t i = 0; i < 50; ++i) sample.push_back(clean[i * clean.size() / 50]);

  std::mutex mu;
  std::vector<std::string> differences;
  ParallelFor(sample.size(), [&](size_t i) {
    const Row& row = *sample[i];
    const ProgramRun ours = Info(row);
    const ProgramRun peer = RunProgram({"pdfinfo", (kCorpus / row.path).string()}, env_);
    std::vector<std::string> found;
    if (ours.status != 0 || peer.status != 0) {
      found.push_back("status " + std::to_string(ours.status) + ", pdfinfo " + std::to_string(peer.status));
    } else {
      auto a = ParseLines(ours.out), b = ParseLines(peer.out);
      for (const char* key : {"Title", "Author", "Producer"})
        if (a[key] != b[key]) found.push_back(std::string(key) + " '" + a[key] + "' vs '" + b[key] + "'");
      double w = 0, h = 0, pw = 0, ph = 0;
      if (std::sscanf(a["Page"].c_str(), "%lf x %lf", &w, &h) != 2 ||
          !PdfinfoPageSize(b["Page size"], pw, ph) || std::fabs(w - pw) > 0.01 || std::fabs(h - ph) > 0.01)
        found.push_back("page '" + a["Page"] + "' vs '" + b["Page size"] + "'");
    }
    std::lock_guard<std::mutex> lock(mu);
    for (const std::string& f : found) differences.push_back(row.path + ": " + f);
  });
  for (const std::string& d : differences) {
    auto known = kKnownCoreFaults.find(d.substr(0, d.find(':')));
    if (known != kKnownCoreFaults.end())
      std::cout << "[ known    ] " << d << " (" << known->second << ")\n";
    else
      ADD_FAILURE() << d;
  }
}

}  // namespace
}  // namespace vxtest
