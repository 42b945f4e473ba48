// The small hostile files kept as fuzz seeds for the loader: each loads with its one page,
// and every object decodes without the registry growing with the file's repetitions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/uPDFParser.h"
#include "core/uPages.h"
#include "support/CorpusManifest.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

const fs::path kSeeds = "tests/fuzz/seeds";

TEST(LoadSeeds, EachLoadsWithItsPage) {
  const char* const files[] = {
      "load-catalogue-before-unlisted-xref.pdf", "load-header-generation-2p32.pdf",
      "load-header-generation-2p32-ref.pdf",     "load-objstm-inside-each-other.pdf",
      "load-plus-signs.pdf",                     "load-repeated-keys.pdf",
      "load-unlisted-stream-after-info.pdf",     "load-xref-generation-2p32.pdf",
      "load-xref-index-near-2p63.pdf",           "load-xref-length-in-objstm.pdf",
      "load-xref-size-too-small.pdf",            "load-xref-w-1-5-2.pdf",
      "load-xref-w-1-8-2.pdf",                   "load-xref-w-1-9-2.pdf",
  };
  for (const char* name : files) {
    const fs::path path = kSeeds / name;
    ASSERT_TRUE(fs::exists(path)) << path;
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(vxtest::ReadWholeFile(path.string())), TLumarexStatus::lxOK) << name;
    ASSERT_NE(doc.Pages(), nullptr) << name;
    EXPECT_EQ(doc.Pages()->GetPageCount(), 1) << name;
    EXPECT_EQ(doc.Pages()->SelectPage(1), TLumarexStatus::lxOK) << name;
    doc.ForEachIndirectObject([](TPDFIndirectObject& io) { io.GetObject(); });
    // 200,000 repeats of /Pages leave one entry and a handful of objects.
    EXPECT_LT(doc.ObjectsCount(), 1000) << name;
  }
}

}  // namespace
}  // namespace vx
