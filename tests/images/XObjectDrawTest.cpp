// Pages that draw images and forms: placement, reuse, forms' matrix, bounding box, recursion
// and optional content, inline images, and the image list the extraction walk fills.
#include "core/InMemoryDocument.h"
#include "images/uImageParser.h"
#include "platform/GdipProbe.h"
#include "render/RasterizerFixture.h"
#include "render/uTokenizer.h"
#include "support/MessageCapture.h"

namespace vxtest {
namespace {

constexpr vx::gdip::ARGB kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

class XObjectDraw : public RasterizerTest {
 protected:
  void SetUp() override {
    RasterizerTest::SetUp();
    vx::InstallImageDecoding();
  }
  // The page rendered at 72 dpi on white.
  std::unique_ptr<vx::gdip::Bitmap> Draw(const PageSetup& setup) {
    doc = MakePageDocument(setup);
    auto [w, h] = Canvas(*doc, {});
    auto bmp = std::make_unique<vx::gdip::Bitmap>(w, h, vx::gdip::PixelFormat32bppPARGB);
    vx::TPostScriptRasterizer r(doc.get(), vx::TRasterizerMode::rmRendering);
    r.FGPFlateImage = bmp.get();
    r.FDestination = vx::TRasterizerDestLog::rdlGpFlateImage;
    r.FDestinationDevice = vx::TRasterizerDestDev::rddForScreen;
    {
      auto g = vx::gdip::Graphics::FromImage(bmp.get());
      g->Clear(vx::gdip::Color(kWhite));
    }
    r.ProcessCurrentPage(1, false);
    return bmp;
  }
  std::unique_ptr<vx::TPDFDocument> doc;
};

// A 2 x 1 image, red then blue.
const std::pair<std::string, std::string> kRedBlue{
    "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
    std::string("\xFF\x00\x00\x00\x00\xFF", 6)};

TEST_F(XObjectDraw, ImageFillsTheUnitSquareOfItsMatrix) {
  PageSetup s;
  s.resources = "<< /XObject << /Im1 50 0 R >> >>";
  s.contents = {"q 100 0 0 100 0 0 cm /Im1 Do Q"};
  s.streams[50] = kRedBlue;
  auto bmp = Draw(s);
  EXPECT_EQ(Probe(*bmp, 10, 50), kRed);
  EXPECT_EQ(Probe(*bmp, 90, 50), kBlue);
  EXPECT_EQ(Probe(*bmp, 99, 0), kBlue);  // the image's own last column reaches the edge
}

// Enlarged many times, an image is drawn in blocks unless it asks for interpolation (or is a
// JPEG 2000 image): then the middle of the red-blue edge is a blend.
TEST_F(XObjectDraw, EnlargedImagesAreSmoothedOnlyWhenTheyAskForIt) {
  for (const bool interpolate : {false, true}) {
    PageSetup s;
    s.resources = "<< /XObject << /Im1 50 0 R >> >>";
    s.contents = {"q 100 0 0 100 0 0 cm /Im1 Do Q"};
    s.streams[50] = {kRedBlue.first + (interpolate ? " /Interpolate true" : ""), kRedBlue.second};
    auto bmp = Draw(s);
    const vx::gdip::ARGB mid = Probe(*bmp, 52, 50);
    EXPECT_EQ(mid == kRed || mid == kBlue, !interpolate) << std::hex << mid;
    EXPECT_EQ(Probe(*bmp, 5, 50), kRed);
  }
}

// An image that covers a page a fraction of a pixel wider than whole pixels paints the last row
// and column too, and an image whose edges fall inside pixels covers those pixels whole.
// The drawing copy of an image (its pixels as the drawing layer takes them; a soft-masked one
// cannot be held as that copy alone) is freed after the image's first use, and kept from the
// second one on, for the uses to come.
TEST_F(XObjectDraw, AnImageDrawnOnceKeepsNoDrawingCopy) {
  struct Case {
    int side, uses;
    bool kept;
  } cases[] = {{600, 1, false}, {600, 2, true}, {600, 3, true}, {8, 1, false}, {8, 2, true}};
  for (const Case& c : cases) {
    const std::string n = std::to_string(c.side);
    PageSetup s;
    s.mediaBox = "[0 0 " + n + " " + n + "]";
    s.resources = "<< /XObject << /Im1 50 0 R >> >>";
    for (int i = 0; i < c.uses; ++i) s.contents.push_back("q " + n + " 0 0 " + n + " 0 0 cm /Im1 Do Q");
    s.streams[50] = {"/Type /XObject /Subtype /Image /Width " + n + " /Height " + n +
                         " /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask 51 0 R",
                     std::string(size_t(c.side) * c.side * 3, '\0')};
    for (size_t k = 0; k < s.streams[50].second.size(); k += 3) s.streams[50].second[k] = '\xFF';
    s.streams[51] = {"/Type /XObject /Subtype /Image /Width " + n + " /Height " + n +
                         " /BitsPerComponent 8 /ColorSpace /DeviceGray",
                     std::string(size_t(c.side) * c.side, '\xFF')};
    auto bmp = Draw(s);
    auto* image = dynamic_cast<vx::TImageParser*>(doc->Pages()->GetImage(vx::AnsiString("50 0 R")));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->FComposedBitmap, nullptr);
    EXPECT_EQ(image->FComposedBitmap->Cache() != nullptr, c.kept) << c.side << " used " << c.uses;
    EXPECT_EQ(Probe(*bmp, c.side / 2, c.side / 2), kRed) << c.side << " used " << c.uses;
  }
}

// A large decoded image, once drawn, is held once, as its drawing copy, and still hands out its
// exact pixels.
TEST_F(XObjectDraw, ALargeDrawnImageIsHeldOnceAndKeepsItsPixels) {
  constexpr int kW = 700, kH = 600;
  std::string samples(size_t(kW) * kH * 3, '\0');
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = char(i * 13 % 251);
  PageSetup s;
  s.mediaBox = "[0 0 700 600]";  // drawn at its size (a reduced copy would be a small one)
  s.resources = "<< /XObject << /Im1 50 0 R >> >>";
  s.contents = {"q 700 0 0 600 0 0 cm /Im1 Do Q"};
  s.streams[50] = {"/Type /XObject /Subtype /Image /Width 700 /Height 600 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
                   samples};
  auto bmp = Draw(s);
  auto* image = dynamic_cast<vx::TImageParser*>(doc->Pages()->GetImage(vx::AnsiString("50 0 R")));
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->FComposedBitmap, nullptr);
  EXPECT_TRUE(image->FComposedBitmap->PixelsInCache());
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kW - 1, kH - 1}, std::pair{321, 123}}) {
    vx::gdip::Color c;
    ASSERT_EQ(image->FComposedBitmap->GetPixel(x, y, &c), vx::gdip::Ok);
    const size_t i = (size_t(y) * kW + size_t(x)) * 3;
    const uint32_t want = 0xFF000000u | uint32_t(uint8_t(samples[i])) << 16 | uint32_t(uint8_t(samples[i + 1])) << 8 |
                          uint8_t(samples[i + 2]);
    EXPECT_EQ(c.GetValue(), want) << x << "," << y;
    EXPECT_EQ(Probe(*bmp, x, y), want) << x << "," << y;
  }
}

TEST_F(XObjectDraw, ImagesCoverEveryPixelTheyTouch) {
  PageSetup s;
  s.mediaBox = "[0 0 100.4 100.4]";
  s.resources = "<< /XObject << /Im1 50 0 R >> >>";
  s.contents = {"q 100.4 0 0 100.4 0 0 cm /Im1 Do Q"};
  s.streams[50] = kRedBlue;
  auto bmp = Draw(s);
  ASSERT_EQ(bmp->GetWidth(), 101u);
  EXPECT_EQ(Probe(*bmp, 100, 50), kBlue);
  EXPECT_EQ(Probe(*bmp, 0, 100), kRed);
  // Turned a quarter, 0.4 pt wide from x = 29.9: columns 29 and 30, neither centre inside.
  s.contents = {"q 0 10 -0.4 0 30.3 20 cm /Im1 Do Q"};
  bmp = Draw(s);
  EXPECT_EQ(Probe(*bmp, 28, 75), kWhite);
  EXPECT_NE(Probe(*bmp, 29, 75), kWhite);
  EXPECT_NE(Probe(*bmp, 30, 75), kWhite);
  EXPECT_EQ(Probe(*bmp, 31, 75), kWhite);
}

TEST_F(XObjectDraw, AStencilUsedTwiceTakesEachUsesFillColour) {
  PageSetup s;
  s.resources = "<< /XObject << /M 50 0 R >> >>";
  s.contents = {"q 1 0 0 rg 50 0 0 100 0 0 cm /M Do Q q 0 0 1 rg 50 0 0 100 50 0 cm /M Do Q"};
  s.streams[50] = {"/Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true", std::string(1, '\0')};
  auto bmp = Draw(s);
  EXPECT_EQ(Probe(*bmp, 25, 50), kRed);
  EXPECT_EQ(Probe(*bmp, 75, 50), kBlue);
  EXPECT_EQ(doc->Pages()->GetImageCount(), 1);  // decoded once, listed once
}

// A stencil mask under a pattern fill shows the pattern where it paints: a tiling cell of red and
// blue halves, and an axial shading from red to blue, through a mask whose left half paints.
TEST_F(XObjectDraw, StencilsUnderAPatternFillShowThePattern) {
  const std::string tiling = "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 100 100] /XStep 100 /YStep 100";
  const std::string axial = "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 "
                            "100 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>";
  const std::string mask = "/Width 2 /Height 1 /ImageMask true";
  struct Case {
    const char* content;
    bool shading;
  } cases[] = {
      {"/Pattern cs /P scn q 100 0 0 100 0 0 cm /M Do Q", false},
      {"/Pattern cs /P scn q 100 0 0 100 0 0 cm BI /IM true /W 2 /H 1 ID\n@\nEI Q", false},
      {"/Pattern cs /P scn q 100 0 0 100 0 0 cm /M Do Q", true},
  };
  for (const Case& c : cases) {
    PageSetup s;
    s.resources = "<< /XObject << /M 50 0 R >> /Pattern << /P 51 0 R >> >>";
    s.contents = {c.content};
    s.streams[50] = {"/Type /XObject /Subtype /Image " + mask, "@"};  // bits 0 1: the left half paints
    if (c.shading)
      s.objects[51] = axial;
    else
      s.streams[51] = {tiling, "1 0 0 rg 0 0 50 100 re f 0 0 1 rg 50 0 50 100 re f"};
    auto bmp = Draw(s);
    const vx::gdip::ARGB left = Probe(*bmp, 10, 50);
    EXPECT_GT(left >> 16 & 0xFF, 200u) << c.content;  // red, not the black fill colour
    EXPECT_LT(left & 0xFF, 60u) << c.content;
    EXPECT_EQ(Probe(*bmp, 75, 50), kWhite) << c.content;
    if (c.shading) EXPECT_GT(Probe(*bmp, 45, 50) & 0xFF, 60u);  // the gradient under the mask
  }
}

TEST_F(XObjectDraw, FormDrawsUnderItsMatrixClippedToItsBoxAndLeavesTheStateAlone) {
  PageSetup s;
  s.resources = "<< /XObject << /F 50 0 R >> >>";
  s.contents = {"0 1 0 rg /F Do 0 0 10 10 re f"};
  s.streams[50] = {"/Type /XObject /Subtype /Form /BBox [0 0 20 20] /Matrix [2 0 0 2 10 10]",
                   "1 0 0 rg -50 -50 200 200 re f"};
  auto bmp = Draw(s);
  EXPECT_EQ(Probe(*bmp, 30, 70), kRed);    // inside the box: (10, 10) to (50, 50) on the page
  EXPECT_EQ(Probe(*bmp, 60, 30), kWhite);  // outside it
  EXPECT_EQ(Probe(*bmp, 5, 95), kGreen);   // the caller's colour after the Do
}

TEST_F(XObjectDraw, FormsThatDrawThemselvesEndWithAReport) {
  MessageCapture messages;
  PageSetup s;
  s.resources = "<< /XObject << /F 50 0 R /G 51 0 R >> >>";
  s.contents = {"/F Do"};
  s.streams[50] = {"/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /G 51 0 R >> >>",
                   "/G Do"};
  // G has no resources of its own: the page's, through which it reaches F again.
  s.streams[51] = {"/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "0 0 1 rg 0 0 10 10 re f /F Do"};
  auto bmp = Draw(s);
  EXPECT_TRUE(messages.Contains("Content drawn from within itself"));
  EXPECT_EQ(Probe(*bmp, 5, 95), kBlue);
}

TEST_F(XObjectDraw, OptionalContentOfXObjects) {
  PageSetup s;
  s.resources = "<< /XObject << /A 50 0 R /B 51 0 R /C 52 0 R >> >>";
  s.contents = {"/A Do /B Do /C Do"};
  s.objects[60] = "<< /Type /OCG /Name (off) /Usage << /View << /ViewState /OFF >> >> >>";
  s.objects[61] = "<< /Type /OCG /Name (on) >>";
  s.catalogExtra = "/OCProperties << /OCGs [60 0 R 61 0 R] /D << >> >>";
  s.streams[50] = {"/Type /XObject /Subtype /Form /BBox [0 0 100 100] /OC 60 0 R", "1 0 0 rg 0 0 30 30 re f"};
  s.streams[51] = {"/Type /XObject /Subtype /Form /BBox [0 0 100 100] /OC << /Type /OCMD /OCGs [60 0 R] >>",
                   "1 0 0 rg 40 0 30 30 re f"};
  s.streams[52] = {"/Type /XObject /Subtype /Form /BBox [0 0 100 100] /OC << /Type /OCMD /OCGs [60 0 R 61 0 R] >>",
                   "0 0 1 rg 70 0 30 30 re f"};
  auto bmp = Draw(s);
  EXPECT_EQ(Probe(*bmp, 15, 85), kWhite);  // the group is off
  EXPECT_EQ(Probe(*bmp, 55, 85), kWhite);  // any of its groups on: none is
  EXPECT_EQ(Probe(*bmp, 85, 85), kBlue);   // one of them is on
}

TEST_F(XObjectDraw, InlineImageDataStartsAfterOneEndOfLine) {
  // The samples begin with LF and CR bytes, which belong to the image.
  PageSetup s;
  static const char kContent[] = "q 100 0 0 100 0 0 cm BI /W 2 /H 1 /BPC 8 /CS /G ID\n\x0A\xF0 EI Q";
  s.contents = {std::string(kContent, sizeof kContent - 1)};
  auto bmp = Draw(s);
  EXPECT_EQ(Probe(*bmp, 10, 50), 0xFF0A0A0Au);
  EXPECT_EQ(Probe(*bmp, 90, 50), 0xFFF0F0F0u);
}

TEST_F(XObjectDraw, InlineImagesDoNotGrowTheDocument) {
  PageSetup s;
  s.contents = {"100 0 0 100 0 0 cm BI /W 1 /H 1 /BPC 8 /CS [/I /RGB 0 <FF0000>] /F /AHx /DP << /Predictor 1 >> ID 00> EI"};
  Draw(s);
  const int32_t objects = doc->ObjectsCount();
  auto [w, h] = Canvas(*doc, {});
  for (int i = 0; i < 3; ++i) {
    auto bmp = std::make_unique<vx::gdip::Bitmap>(w, h, vx::gdip::PixelFormat32bppPARGB);
    vx::TPostScriptRasterizer r(doc.get(), vx::TRasterizerMode::rmRendering);
    r.FGPFlateImage = bmp.get();
    r.FDestination = vx::TRasterizerDestLog::rdlGpFlateImage;
    r.ProcessCurrentPage(1, false);
    EXPECT_EQ(Probe(*bmp, 50, 50), kRed);
  }
  EXPECT_EQ(doc->ObjectsCount(), objects);
}

TEST_F(XObjectDraw, ExtractionListsImagesWithTheResolutionOfTheirUse) {
  PageSetup s;
  s.resources = "<< /XObject << /Im1 50 0 R /Bad 51 0 R >> >>";
  // A rotated placement: 2 pixels over 36 points either way is 4 dpi.
  s.contents = {"q 0 36 -36 0 50 0 cm /Im1 Do Q /Bad Do"};
  s.streams[50] = kRedBlue;
  s.streams[51] = {"/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                   "/Filter /DCTDecode",
                   "not a jpeg"};
  doc = MakePageDocument(s);
  vx::TPages& pages = *doc->Pages();
  ASSERT_EQ(pages.GetImageCount(), 1);  // the image that failed to load is not handed out
  float x = 0, y = 0;
  pages.GetImageResolution(0, x, y);
  EXPECT_FLOAT_EQ(x, 4.0f);
  EXPECT_FLOAT_EQ(y, 2.0f);
  EXPECT_NE(pages.GetImage(0), nullptr);
}

TEST_F(XObjectDraw, ImagesBlendAndAreMaskedByTheGraphicsState) {
  PageSetup s;
  s.resources =
      "<< /XObject << /Im1 50 0 R >> /ExtGState << /M << /BM /Multiply >> /A << /SMask << /S /Alpha /G 60 0 R >> >> >> >>";
  s.streams[50] = {"/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                   std::string("\x80", 1)};
  s.streams[60] = {"/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >>",
                   "0 g 0 0 50 100 re f"};
  // Grey 128 multiplied over grey, as an XObject and inline.
  for (const char* image : {"/Im1 Do", "BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI"}) {
    s.contents = {std::string("0.5 g 0 0 100 100 re f /M gs q 50 0 0 100 0 0 cm ") + image + " Q"};
    auto bmp = Draw(s);
    EXPECT_TRUE(Near(Probe(*bmp, 25, 50), 0xFF404040u, 1)) << image;
    EXPECT_TRUE(Near(Probe(*bmp, 75, 50), 0xFF808080u, 1)) << image;
  }
  // Under the alpha mask the image shows where the mask's form painted only.
  s.contents = {"/A gs q 100 0 0 100 0 0 cm /Im1 Do Q"};
  auto bmp = Draw(s);
  EXPECT_TRUE(Near(Probe(*bmp, 25, 50), 0xFF808080u, 1));
  EXPECT_EQ(Probe(*bmp, 75, 50), kWhite);
}

}  // namespace
}  // namespace vxtest
