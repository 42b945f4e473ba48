// Page counts over the shared corpus, against the three peers' counts where they agree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/uPDFParser.h"
#include "core/uPages.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = "../shared/corpus";

struct Row {
  std::string path;
  int pages = -1;
};

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, '\t')) out.push_back(cell);
  return out;
}

// Files whose pdfinfo, qpdf and mutool page counts are given and agree.
std::vector<Row> AgreedRows() {
  std::vector<Row> rows;
  std::ifstream in(kCorpus / "manifest.tsv");
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> c = SplitTabs(line);
    if (c.size() < 5 || c[2].empty() || c[2] != c[3] || c[3] != c[4]) continue;
    rows.push_back({c[0], std::stoi(c[2])});
  }
  return rows;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(CorpusPageCount, AgreesWithThePeersWhereTheyAgree) {
  if (!fs::exists(kCorpus / "manifest.tsv")) GTEST_SKIP() << "corpus not found at " << kCorpus;
  const std::vector<Row> rows = AgreedRows();
  ASSERT_FALSE(rows.empty());
  int loaded = 0, counted = 0, withPages = 0, lastSelectable = 0;
  std::vector<std::string> wrong, unselectable;
  for (const Row& row : rows) {
    TPDFDocument doc;
    if (doc.LoadPDF(ReadFile(kCorpus / row.path)) != TLumarexStatus::lxOK) continue;
    if (doc.IsEncrypted() && !doc.Unencrypt("")) continue;  // needs a password we do not have
    ++loaded;
    TPages* pages = doc.Pages();
    const int count = pages ? pages->GetPageCount() : 0;
    if (count != row.pages) {
      wrong.push_back(row.path + ": " + std::to_string(count) + " instead of " +
                      std::to_string(row.pages));
      continue;
    }
    ++counted;
    if (count == 0) continue;
    ++withPages;
    if (pages->SelectPage(count) == TLumarexStatus::lxOK && pages->PageNo() == count)
      ++lastSelectable;
    else
      unselectable.push_back(row.path);
  }
  const double share = loaded ? 100.0 * counted / loaded : 0;
  std::cout << "[ corpus   ] " << rows.size() << " files with agreed counts, " << loaded
            << " loaded, " << counted << " counted right (" << share << " %), last page found in "
            << lastSelectable << "\n";
  for (size_t i = 0; i < wrong.size() && i < 30; ++i) std::cout << "  " << wrong[i] << "\n";
  EXPECT_GE(share, 99.5);
  // Documents counted right select their last page; about thirty damaged page trees (pages
  // that are missing, of the wrong type, or cycles) do not yet.
  EXPECT_GE(lastSelectable, withPages - withPages / 50);
  for (size_t i = 0; i < unselectable.size() && i < 30; ++i) std::cout << "  last page not selected: " << unselectable[i] << "\n";
}

}  // namespace
}  // namespace vx
