// Real content streams with inline images: every image's data must end where the next operator
// begins.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/uPDFParser.h"
#include "render/uTokenizer.h"

using namespace vx;

namespace {

const char* kCorpus = "../shared/corpus";

struct ManifestRow {
  std::string path;
  bool damaged = false;
};

std::vector<ManifestRow> FilesWithInlineImages() {
  std::vector<ManifestRow> rows;
  std::ifstream in(std::string(kCorpus) + "/manifest.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream s(line);
    for (std::string col; std::getline(s, col, '\t');) cols.push_back(col);
    if (cols.size() < 11 || cols[10].find("inline_image") == std::string::npos) continue;
    rows.push_back({cols[0], cols[8] == "1"});
  }
  return rows;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Streams that hold content: forms, and streams without a type (pages, glyph procedures).
bool IsContentStream(TPDFStream* stream) {
  TPDFDictionary* d = stream->Dictionary();
  if (!d) return false;
  const AnsiString subtype = d->FindValueByKeyNameStr("Subtype", true, "");
  if (!subtype.empty() && subtype != "Form") return false;
  for (const char* key : {"Type", "Length1", "Length2", "N", "FunctionType", "ShadingType", "PatternType"})
    if (d->FindIndexByKeyName(key) >= 0) return false;
  return true;
}

struct InlineCount {
  int images = 0;
  int unterminated = 0;
  int lostOperators = 0;  // an image followed by something other than "EI"
};

// The size of unfiltered sample data from the image's header; -1 when it cannot be told.
int64_t UnfilteredSize(const std::vector<std::string>& header) {
  int64_t w = 0, h = 0, bpc = 0, comps = 0;
  bool mask = false;
  for (size_t i = 0; i + 1 < header.size(); ++i) {
    const std::string& key = header[i];
    const std::string& value = header[i + 1];
    if (key == "/F" || key == "/Filter") return -1;
    if (key == "/W" || key == "/Width") w = PDFStrToInt(value);
    if (key == "/H" || key == "/Height") h = PDFStrToInt(value);
    if (key == "/BPC" || key == "/BitsPerComponent") bpc = PDFStrToInt(value);
    if ((key == "/IM" || key == "/ImageMask") && value == "true") mask = true;
    if (key == "/CS" || key == "/ColorSpace") {
      std::string family = value == "[" && i + 2 < header.size() ? header[i + 2] : value;
      if (family == "/G" || family == "/DeviceGray" || family == "/I" || family == "/Indexed") comps = 1;
      else if (family == "/RGB" || family == "/DeviceRGB") comps = 3;
      else if (family == "/CMYK" || family == "/DeviceCMYK") comps = 4;
    }
  }
  if (mask) bpc = comps = 1;
  if (w <= 0 || h <= 0 || bpc <= 0 || comps <= 0) return -1;
  return (w * comps * bpc + 7) / 8 * h;
}

void CountInlineImages(std::string_view content, InlineCount& count) {
  TTokenizer t(content);
  std::vector<std::string> header;
  for (std::string_view tok = t.NextToken(); !tok.empty(); tok = t.NextToken()) {
    if (tok != "BI") continue;
    ++count.images;
    header.clear();
    for (tok = t.NextToken(); !tok.empty() && tok != "ID"; tok = t.NextToken()) header.emplace_back(tok);
    int64_t start = 0, length = 0;
    if (!t.FindInlineImageData(start, length, UnfilteredSize(header))) {
      ++count.unterminated;
      continue;
    }
    if (t.NextToken() != "EI") ++count.lostOperators;
  }
}

// Files whose images end without "EI" on purpose.
int KnownUnterminated(const std::string& path) {
  // Its second page lacks the EI of its image: everything after the image is its data.
  if (path == "chromium-pdfium-generated/pixel/bug_412524377.pdf") return 1;
  return 0;
}

TEST(TokenizerCorpus, InlineImageDataEndsAtItsEI) {
  if (!std::filesystem::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
  int total = 0;
  for (const ManifestRow& row : FilesWithInlineImages()) {
    TPDFDocument doc;
    if (doc.LoadPDF(ReadFile(std::string(kCorpus) + "/" + row.path)) != TLumarexStatus::lxOK) continue;
    InlineCount count;
    std::vector<TPDFStream*> streams;
    doc.ForEachIndirectObject([&](TPDFIndirectObject& io) {
      if (TPDFStream* s = AsStream(io.GetObject()); s && IsContentStream(s)) streams.push_back(s);
    });
    for (TPDFStream* s : streams) CountInlineImages(s->Unfilter(), count);
    total += count.images;
    if (row.damaged) continue;
    EXPECT_EQ(count.unterminated, KnownUnterminated(row.path)) << row.path;
    EXPECT_EQ(count.lostOperators, 0) << row.path;
  }
  EXPECT_GT(total, 0);
}

}  // namespace
