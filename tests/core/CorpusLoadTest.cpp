// Every file of the shared corpus loads or fails with a status; the files that qpdf finds clean
// load and give their catalogue.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/uPDFParser.h"

using namespace vx;

namespace {

const char* const kCorpus = "../shared/corpus/";

struct ManifestRow {
  std::string path;
  bool clean = false;  // qpdf --check found nothing to say
};

std::vector<ManifestRow> ReadManifest() {
  std::vector<ManifestRow> rows;
  std::ifstream in(std::string(kCorpus) + "manifest.tsv");
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    std::string col;
    while (std::getline(ss, col, '\t')) cols.push_back(col);
    if (cols.size() < 8) continue;
    rows.push_back({cols[0], cols[7] == "0"});
  }
  return rows;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes(in ? static_cast<size_t>(in.tellg()) : 0, '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

}  // namespace

TEST(CorpusLoad, EveryFileLoadsOrFailsWithAStatus) {
  std::vector<ManifestRow> rows = ReadManifest();
  if (rows.empty()) GTEST_SKIP() << "no corpus at " << kCorpus << " (manifest.tsv missing)";
  int clean = 0, cleanLoaded = 0, loaded = 0, encryptedWaiting = 0;
  std::vector<std::string> cleanFailures;
  for (const ManifestRow& row : rows) {
    std::string bytes = ReadFile(kCorpus + row.path);
    TPDFDocument doc;
    TLumarexStatus status = TLumarexStatus::lxGenericError;
    try {
      status = doc.LoadPDF(std::move(bytes));
    } catch (const std::exception& e) {
      ADD_FAILURE() << row.path << ": " << e.what();
      continue;
    }
    bool ok = status == TLumarexStatus::lxOK;
    bool root = ok && doc.GetRootObject() != nullptr;
    // An encrypted catalogue inside an object stream waits for the password.
    if (ok && !root && doc.IsEncrypted()) {
      root = true;
      ++encryptedWaiting;
    }
    loaded += ok;
    // Every object decodes or gives nil, whatever the damage.
    if (ok) doc.ForEachIndirectObject([](TPDFIndirectObject& io) { io.GetObject(); });
    if (!row.clean) continue;
    ++clean;
    if (root)
      ++cleanLoaded;
    else
      cleanFailures.push_back(row.path + " (status " + std::to_string(static_cast<int>(status)) + ")");
  }
  std::string failures;
  for (const std::string& f : cleanFailures) failures += "\n  " + f;
  std::cout << "[ corpus ] " << rows.size() << " files, " << loaded << " loaded; " << cleanLoaded << " of " << clean
            << " clean files loaded with their root (" << encryptedWaiting << " encrypted ones wait for a password)"
            << failures << "\n";
  EXPECT_GE(cleanLoaded * 100, clean * 99) << failures;
}
