// The shared corpus for sweeps: its manifest rows and whole files, by paths relative to the
// project root (tests run there).
#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace vxtest {

inline const char* const kCorpusDir = "../shared/corpus/";

// The columns of each manifest row (see the corpus README); empty without a corpus.
inline std::vector<std::vector<std::string>> CorpusManifestRows() {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(std::string(kCorpusDir) + "manifest.tsv");
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream s(line);
    for (std::string col; std::getline(s, col, '\t');) cols.push_back(col);
    rows.push_back(std::move(cols));
  }
  return rows;
}

// The files of at most MaxBytes whose features column holds any of Tags.
inline std::vector<std::string> CorpusFilesWithFeatures(const std::vector<std::string>& Tags, long long MaxBytes) {
  std::vector<std::string> files;
  for (const auto& cols : CorpusManifestRows()) {
    if (cols.size() < 11 || std::stoll(cols[1]) > MaxBytes) continue;
    for (const std::string& tag : Tags)
      if (cols[10].find(tag) != std::string::npos) {
        files.push_back(cols[0]);
        break;
      }
  }
  return files;
}

// The bytes of a file; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadCorpusFile(const std::string& path) { return ReadWholeFile(kCorpusDir + path); }

}  // namespace vxtest
