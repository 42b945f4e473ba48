// Information entries of corpus files against pdfinfo's, and files whose syntax is unusual.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/uPDFParser.h"
#include "core/uPages.h"
#include "support/CorpusManifest.h"
#include "platform/MessageBox.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = "../shared/corpus";

// What pdfinfo prints for Title, Author and Producer. In these files an object that no
// cross-reference lists (a cross-reference stream, an unlisted update) follows the
// information dictionary.
struct InfoRow {
  const char* path;
  const char* title;
  const char* author;
  const char* producer;
};

const InfoRow kInfoRows[] = {
      {"pdfcpu/pkg/testdata/5116.DCT_Filter.pdf", "Supporting the DCT Filters in PostScript Level 2", "Adobe Developer Technologies", "pdfcpu v0.1.25"},
      {"pdfcpu/pkg/testdata/Acroforms2.pdf", "", "", "pdfcpu v0.1.25"},
      {"pdfcpu/pkg/testdata/Hybrid-PDF.pdf", "", "Simon Phipps", "pdfcpu v0.1.25"},
      {"pdfcpu/pkg/testdata/Paclitaxel.PDF", "2", "1", "pdfcpu v0.1.25"},
      {"pdfcpu/pkg/testdata/T6.pdf", "ITU-T Rec. T.6 (11/88) Facsimile coding schemes and coding control functions for group 4 facsimile apparatus ", "Blue Book ", "pdfcpu v0.1.25"},
      {"pdfcpu/pkg/testdata/The_Go_Language_Gigon-Odienne-Wartel.pdf", "The Go Language", "lowwa132", "pdfcpu v0.1.25"},
      {"pdfcpu/pkg/testdata/Wonderwall.pdf", "Afdrukken Naamloos (1 pagina)", "mescolanza", "pdfcpu v0.1.25"},
      {"pdfcpu/pkg/testdata/adobeImplOfPDFSpec.pdf", "Acrobat Implementation of the PDF Specification", "Adobe Developer Support", "pdfcpu v0.1.25"},
      {"pdfcpu/pkg/testdata/adobe_errata.pdf", "Errata for the PDF Reference, sixth edition, version 1.7", "Adobe Systems Incorporated", "pdfcpu v0.1.25"},
      {"pdfcpu/pkg/testdata/adobe_supplement_iso32000_1.pdf", "Adobe Extensions to ISO 32000-1:2008, Level 5", "Adobe Systems", "pdfcpu v0.1.25"},
      {"pdfcpu/pkg/testdata/blank-scan.pdf", "", "", "pdfcpu v0.1.25"},
      {"pdfcpu/pkg/testdata/empty.pdf", "", "", "pdfcpu v0.1.25"},
      {"pdfcpu/pkg/testdata/go-lecture.pdf", "Some Trucs and Machins about Google Go", "Narbel", "pdfcpu v0.1.25"},
      {"pdfcpu/pkg/testdata/go.pdf", "Google's Go Programming Language", "Yossi Gil", "pdfcpu v0.1.25"},
      {"pdfcpu/pkg/testdata/golang.pdf", "", "R C", "pdfcpu v0.1.25"},
      {"pdfcpu/pkg/testdata/pike-stanford.pdf", "", "", "pdfcpu v0.1.25"},
      {"pdfcpu/pkg/testdata/schmager_plateau10.pdf", "", "", "pdfcpu v0.1.25"},
      {"pdfcpu/pkg/testdata/test.pdf", "", "", "pdfcpu v0.3.6 dev"},
      {"pdfcpu/pkg/testdata/testRot.pdf", "", "", "pdfcpu v0.3.6 dev"},
      {"pdfcpu/pkg/testdata/xdp_2.0.pdf", "XML Data Package Specification", "Adobe XML Form Language group", "pdfcpu v0.1.25"},
      {"pdfcpu/pkg/testdata/zineTest.pdf", "", "", "pdfcpu v0.3.8 dev"},
};

TEST(CorpusInfo, EntriesMatchPdfinfo) {
  if (!fs::exists(kCorpus / "pdfcpu")) GTEST_SKIP() << "corpus not found at " << kCorpus;
  for (const InfoRow& row : kInfoRows) {
    const fs::path path = kCorpus / row.path;
    if (!fs::exists(path)) {
      ADD_FAILURE() << "missing from the corpus: " << row.path;
      continue;
    }
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(vxtest::ReadWholeFile(path.string())), TLumarexStatus::lxOK) << row.path;
    EXPECT_EQ(platform::Utf16ToUtf8(doc.GetPDFInformation("Title")), row.title) << row.path;
    EXPECT_EQ(platform::Utf16ToUtf8(doc.GetPDFInformation("Author")), row.author) << row.path;
    EXPECT_EQ(platform::Utf16ToUtf8(doc.GetPDFInformation("Producer")), row.producer) << row.path;
  }
}

TEST(CorpusSyntax, CompactedSyntaxWithSignedNumbersHasItsPage) {
  const fs::path path = kCorpus / "safedocs/CompactedSyntax/CompactedPDFSyntaxTest.pdf";
  if (!fs::exists(path)) GTEST_SKIP() << "corpus file not found: " << path;
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(vxtest::ReadWholeFile(path.string())), TLumarexStatus::lxOK);
  ASSERT_NE(doc.Pages(), nullptr);
  EXPECT_EQ(doc.Pages()->GetPageCount(), 1);
}

}  // namespace
}  // namespace vx
