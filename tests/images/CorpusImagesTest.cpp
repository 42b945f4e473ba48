// Images of corpus files through the page image list: JBIG2, JPEG 2000 and CCITT data.
#include "images/ImageTestSupport.h"
#include "core/uPages.h"
#include "platform/gdiplus/BitmapHandles.h"

namespace vxtest {
namespace {

struct CorpusImage {
  const char* path;
  int page;
  int count;       // images listed on the page
  uint32_t width;  // of the first
  uint32_t height;
};

class CorpusImages : public ImageTest, public ::testing::WithParamInterface<CorpusImage> {};

TEST_P(CorpusImages, ListsTheImagesAtTheirCodestreamSize) {
  const CorpusImage& c = GetParam();
  std::string bytes = ReadCorpusFile(c.path);
  if (bytes.empty()) GTEST_SKIP() << "corpus file missing: " << c.path;
  vx::TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(bytes), vx::TLumarexStatus::lxOK);
  ASSERT_EQ(doc.Pages()->SelectPage(c.page), vx::TLumarexStatus::lxOK);
  ASSERT_EQ(doc.Pages()->GetImageCount(), c.count);
  vx::gdip::Bitmap* b = vx::gdip::LookupBitmap(static_cast<GpBitmap*>(doc.Pages()->GetImage(0)));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetWidth(), c.width);
  EXPECT_EQ(b->GetHeight(), c.height);
}

INSTANTIATE_TEST_SUITE_P(Codecs, CorpusImages,
                         ::testing::Values(CorpusImage{"mozilla-pdf.js/test/pdfs/bitmap-refine.pdf", 1, 1, 399, 400}));

}  // namespace
}  // namespace vxtest
