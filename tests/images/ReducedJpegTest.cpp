// JPEGs drawn much smaller than their size: decoded smaller (never below twice the device
// resolution), kept out of the page's image list, which hands out the whole image.
#include <cstdlib>

#include "images/ImageTestSupport.h"
#include "images/SampleBlockAverage.h"
#include "platform/GdipProbe.h"
#include "render/RasterizerFixture.h"

namespace vxtest {
namespace {

class ReducedJpeg : public ImageTest {
 protected:
  std::unique_ptr<vx::TImageParser> LoadDrawn(const std::string& Dict, const std::string& Data,
                                              vx::TImageDrawSize Drawn) {
    vx::TPDFStream* s = docs.AddStream(10, Dict, Data);
    auto p = std::make_unique<vx::TImageParser>(&docs.doc);
    p->SetDrawSize(Drawn);
    EXPECT_EQ(p->LoadFromPDFStream(s), vx::TLumarexStatus::lxOK);
    return p;
  }
};

bool Near(uint32_t Argb, uint32_t Expected) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int((Argb >> shift) & 0xFF) - int((Expected >> shift) & 0xFF)) > 3) return false;
  return true;
}

TEST_F(ReducedJpeg, DecodedSizeFollowsTheDrawnSizeAndKeepsTheColour) {
  struct Case {
    int width, height;
    bool rgb;
    vx::TImageDrawSize drawn;
    bool reduced;
  } cases[] = {
      {1600, 1200, true, {100, 75}, true},
      {1600, 1200, false, {50, 50}, true},    // grey: through the samples
      {1600, 1200, true, {0, 0}, false},      // drawn at no known size
      {1600, 1200, true, {800, 600}, false},  // already at twice the device resolution
      {640, 8000, true, {1500, 400}, true},   // enlarged across, shrunk down: only the height shrinks
      {1601, 1203, true, {25, 33}, true},     // sides that no factor divides
  };
  for (const Case& c : cases) {
    const std::string dict = std::string("<< /Width ") + std::to_string(c.width) + " /Height " +
                             std::to_string(c.height) + " /BitsPerComponent 8 /ColorSpace " +
                             (c.rgb ? "/DeviceRGB" : "/DeviceGray") + " /Filter /DCTDecode >>";
    auto p = LoadDrawn(dict, Jpeg(c.width, c.height, 40, 120, 200, c.rgb), c.drawn);
    ASSERT_EQ(p->ComposeBitmap(), vx::TLumarexStatus::lxOK);
    vx::gdip::Bitmap* b = p->FComposedBitmap.get();
    ASSERT_NE(b, nullptr);
    const int w = int(b->GetWidth()), h = int(b->GetHeight());
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " -> " + std::to_string(w) + "x" +
                 std::to_string(h));
    EXPECT_EQ(p->Reduced(), c.reduced);
    if (c.reduced) {
      EXPECT_LT(int64_t(w) * h, int64_t(c.width) * c.height);
      EXPECT_GE(w, std::min<double>(c.width, 2 * c.drawn.Width));
      EXPECT_GE(h, std::min<double>(c.height, 2 * c.drawn.Height));
    } else {
      EXPECT_EQ(w, c.width);
      EXPECT_EQ(h, c.height);
    }
    const uint32_t colour = c.rgb ? 0xFFC87828u : 0xFF282828u;
    for (auto [x, y] : {std::pair{0, 0}, {w / 2, h / 2}, {w - 1, h - 1}})
      EXPECT_TRUE(Near(Pixel(b, x, y), colour)) << std::hex << Pixel(b, x, y) << " at " << std::dec << x << "," << y;
  }
}

TEST_F(ReducedJpeg, ImagesWithMasksAreDecodedWhole) {
  docs.AddStream(20, "<< /Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray >>", std::string(16, '\x80'));
  for (const char* mask : {"/SMask 20 0 R", "/Mask 20 0 R"}) {
    auto p = LoadDrawn(std::string("<< /Width 800 /Height 800 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter "
                                   "/DCTDecode ") +
                           mask + " >>",
                       Jpeg(800, 800, 0, 0, 255, true), {20, 20});
    EXPECT_FALSE(p->Reduced()) << mask;
    ASSERT_EQ(p->ComposeBitmap(), vx::TLumarexStatus::lxOK);
    EXPECT_EQ(p->FComposedBitmap->GetWidth(), 800u) << mask;
  }
}

TEST(SampleBlockAverage, EdgeBlocksAverageThePixelsTheyHold) {
  // 5 x 3 pixels of two channels, averaged in 2 x 2 blocks: 3 x 2 out.
  const uint8_t rows[3][10] = {{0, 10, 2, 10, 4, 10, 6, 10, 8, 10},
                               {10, 20, 12, 20, 14, 20, 16, 20, 18, 20},
                               {100, 0, 101, 0, 102, 0, 103, 0, 200, 0}};
  uint8_t out[2][8] = {};
  vx::TSampleBlockAverage avg(5, 3, 2, 2, 2, &out[0][0], 8);
  ASSERT_EQ(avg.OutputWidth(), 3);
  for (const auto& r : rows) avg.AddRow(r);
  avg.AddRow(rows[0]);  // beyond the height: ignored
  avg.Finish();
  const uint8_t expected[2][8] = {{6, 15, 10, 15, 13, 15, 0, 0}, {101, 0, 103, 0, 200, 0, 0, 0}};
  for (int y = 0; y < 2; ++y)
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[y][i], expected[y][i]) << y << "," << i;
}

class ReducedJpegPage : public RasterizerTest {
 protected:
  void SetUp() override {
    RasterizerTest::SetUp();
    vx::InstallImageDecoding();
  }
};

// A page drawing a large JPEG small, beside a small image: the drawing shows the JPEG's colour,
// and the image list made afterwards hands out both, in page order, the JPEG whole.
TEST_F(ReducedJpegPage, TheImageListAfterARenderHoldsTheWholeImage) {
  PageSetup s;
  s.resources = "<< /XObject << /Big 50 0 R /Small 51 0 R >> >>";
  s.contents = {"q 20 0 0 20 10 10 cm /Big Do Q q 10 0 0 10 60 60 cm /Small Do Q"};
  s.streams[50] = {"/Type /XObject /Subtype /Image /Width 1200 /Height 1000 /BitsPerComponent 8 /ColorSpace "
                   "/DeviceRGB /Filter /DCTDecode",
                   Jpeg(1200, 1000, 255, 0, 0, true)};
  s.streams[51] = {"/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                   std::string(1, '\0')};
  auto doc = MakePageDocument(s);
  for (int pass = 0; pass < 2; ++pass) {  // the second render finds the list made by the first query
    auto bmp = std::make_unique<vx::gdip::Bitmap>(100, 100, vx::gdip::PixelFormat32bppPARGB, 0xFFFFFFFFu);
    vx::TPostScriptRasterizer r(doc.get(), vx::TRasterizerMode::rmRendering);
    r.FGPFlateImage = bmp.get();
    r.FTargetWhite = true;
    r.FDestination = vx::TRasterizerDestLog::rdlGpFlateImage;
    r.FDestinationDevice = vx::TRasterizerDestDev::rddForScreen;
    r.ProcessCurrentPage(1, false);
    EXPECT_TRUE(Near(Probe(*bmp, 20, 80), 0xFF0000FFu)) << std::hex << Probe(*bmp, 20, 80);
    EXPECT_EQ(Probe(*bmp, 65, 35), 0xFF000000u);
    EXPECT_EQ(Probe(*bmp, 50, 50), 0xFFFFFFFFu);

    vx::TPages& pages = *doc->Pages();
    ASSERT_EQ(pages.GetImageCount(), 2);
    auto* big = dynamic_cast<vx::TImageParser*>(pages.GetImage(vx::AnsiString("50 0 R")));
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(big->Reduced());
    EXPECT_EQ(pages.GetImage(0), big->GetGpBitmap());
    EXPECT_EQ(big->FBitmapWidth, 1200);
    EXPECT_EQ(big->FBitmapHeight, 1000);
  }
}

}  // namespace
}  // namespace vxtest
