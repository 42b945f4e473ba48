// Corpus files whose content or cross-reference streams are ASCIIHex-encoded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/uPDFParser.h"
#include "core/uPages.h"
#include "support/CorpusManifest.h"
#include "support/MessageCapture.h"

namespace {

TEST(CorpusFilters, AsciiHexStreamsAreDecoded) {
  // Content in ASCIIHex, then cross-reference streams in ASCIIHex: read without the repair scan
  // (their pages are the last objects before the unlisted cross-reference stream, which the
  // object reader has to keep apart; only the cross-reference is checked here).
  struct Case { const char* path; const char* contentStart; };
  const Case cases[] = {
      {"mozilla-pdf.js/test/pdfs/asciihexdecode.pdf", "BT\n/F1 30 Tf\n350 750 Td"},
      {"chromium-pdfium/testing/resources/pixel/bug_345274934.pdf", nullptr},
      {"chromium-pdfium/testing/resources/pixel/bug_1484283.pdf", nullptr},
  };
  for (const Case& c : cases) {
    if (!std::filesystem::exists(std::string(vxtest::kCorpusDir) + c.path)) GTEST_SKIP() << "no corpus: " << c.path;
    vxtest::MessageCapture messages;
    vx::TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(vxtest::ReadCorpusFile(c.path)), vx::TLumarexStatus::lxOK) << c.path;
    EXPECT_FALSE(messages.Contains("Trying to repair Xref")) << c.path;
    vx::TPDFDictionary* root = doc.GetRootObject();
    ASSERT_NE(root, nullptr) << c.path;
    EXPECT_EQ(root->DictType(), "Catalog") << c.path;
    ASSERT_NE(doc.Pages(), nullptr) << c.path;
    ASSERT_EQ(doc.Pages()->GetPageCount(), 1) << c.path;
    if (!c.contentStart) continue;
    doc.Pages()->SelectPage(1);
    vx::TPDFDictionary* page = doc.Pages()->PageDict();
    ASSERT_NE(page, nullptr) << c.path;
    vx::TPDFStream* content = vx::AsStream(page->FindValueByKeyName("Contents", true));
    ASSERT_NE(content, nullptr) << c.path;
    EXPECT_EQ(content->Unfilter().substr(0, std::string(c.contentStart).size()), c.contentStart) << c.path;
  }
}

}  // namespace
