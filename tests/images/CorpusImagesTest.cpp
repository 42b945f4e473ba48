// Images of corpus files through the page image list: JBIG2 (with globals), JPEG 2000 and
// CCITT data, sized by their codestream, not blank.
#include "core/uPages.h"
#include "images/ImageTestSupport.h"
#include "platform/gdiplus/BitmapHandles.h"
#include "support/HexBytes.h"

namespace vxtest {
namespace {

struct CorpusImage {
  const char* path;
  int count;       // images listed on the first page
  uint32_t width;  // of the first
  uint32_t height;
};

class CorpusImages : public ImageTest, public ::testing::WithParamInterface<CorpusImage> {};

TEST_P(CorpusImages, ListsTheImagesAtTheirCodestreamSizeWithInk) {
  const CorpusImage& c = GetParam();
  std::string bytes = ReadCorpusFile(c.path);
  if (bytes.empty()) GTEST_SKIP() << "corpus file missing: " << c.path;
  vx::TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(bytes), vx::TLumarexStatus::lxOK);
  ASSERT_EQ(doc.Pages()->SelectPage(1), vx::TLumarexStatus::lxOK);
  ASSERT_EQ(doc.Pages()->GetImageCount(), c.count);
  vx::gdip::Bitmap* b = vx::gdip::LookupBitmap(static_cast<GpBitmap*>(doc.Pages()->GetImage(0)));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetWidth(), c.width);
  EXPECT_EQ(b->GetHeight(), c.height);
  int dark = 0, light = 0;
  for (uint32_t y = 0; y < b->GetHeight(); y += 3)
    for (uint32_t x = 0; x < b->GetWidth(); x += 3) {
      const uint32_t p = Pixel(b, int(x), int(y));
      if (p >> 24 < 128) continue;
      ((p & 0xFF) < 64 ? dark : light) += (p & 0xFF) < 64 || (p & 0xFF) > 192;
    }
  EXPECT_GT(dark, 0);
  EXPECT_GT(light, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, CorpusImages,
    ::testing::Values(
        // JBIG2 whose globals hang off the filter's parameters, with a CCITT explicit mask.
        CorpusImage{"chromium-pdfium/testing/resources/pixel/bug_1087.pdf", 1, 548, 238},
        CorpusImage{"chromium-pdfium/testing/resources/bug_631912.pdf", 1, 1152, 720},
        CorpusImage{"mozilla-pdf.js/test/pdfs/issue5475.pdf", 1, 512, 512},  // JPEG 2000, no /ColorSpace
        CorpusImage{"mozilla-pdf.js/test/pdfs/ccitt_EndOfBlock_false.pdf", 6, 81, 26},
        CorpusImage{"mozilla-pdf.js/test/pdfs/jbig2_file_header.pdf", 1, 128, 96}));  // a whole JBIG2 file

}  // namespace
}  // namespace vxtest

namespace vxtest {
namespace {

class JBIG2Globals : public ImageTest {};

// The globals belong to the JBIG2Decode filter's own parameters, also in a filter chain.
TEST_F(JBIG2Globals, AreTakenFromTheParametersOfTheJbig2FilterInAChain) {
  std::string bytes = ReadCorpusFile("chromium-pdfium/testing/resources/pixel/bug_1087.pdf");
  if (bytes.empty()) GTEST_SKIP() << "corpus file missing";
  vx::TPDFDocument source;
  ASSERT_EQ(source.LoadPDF(bytes), vx::TLumarexStatus::lxOK);
  vx::TPDFStream* image = vx::AsStream(source.ResolveReference(5, 0));
  vx::TPDFStream* globals = vx::AsStream(source.ResolveReference(4, 0));
  ASSERT_TRUE(image && globals);
  docs.AddStream(30, "<< >>", globals->Unfilter());
  auto p = Load("<< /Width 548 /Height 238 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter [/AHx /JBIG2Decode] "
                "/DecodeParms [null << /JBIG2Globals 30 0 R >>] >>",
                vxtest::ToHex(image->StrValue()) + ">");
  ASSERT_EQ(p->ComposeBitmap(), vx::TLumarexStatus::lxOK);
  int black = 0;
  for (int y = 0; y < 238; ++y)
    for (int x = 0; x < 548; ++x) black += Pixel(p->FComposedBitmap.get(), x, y) == 0xFF000000u;
  EXPECT_GT(black, 100);  // the text the globals' symbols make
}

}  // namespace
}  // namespace vxtest
