// Page set-up and the page walk: canvas sizes, page transformation, contents joining, offsets,
// extraction coordinates and the printer detour.
#include <gtest/gtest.h>

#include "platform/gdiplus/GdiPlus.h"
#include "render/PageTransform.h"
#include "support/MessageCapture.h"
#include "tests/platform/GdipProbe.h"
#include "tests/render/RasterizerFixture.h"

using namespace vx;
using namespace vxtest;

namespace {

using PageSetUp = RasterizerTest;

TEST_F(PageSetUp, CanvasSizeFollowsResolutionAndRotation) {
  struct Case {
    const char* pageExtra;
    int32_t rotate;
    int32_t width, height;
  };
  const Case cases[] = {
      {"", 0, 1224, 1584},          {"", 90, 1584, 1224},         {"", 180, 1224, 1584},
      {"", 270, 1584, 1224},        {"/Rotate 90", 0, 1584, 1224}, {"/Rotate 90", 270, 1224, 1584},
      {"/Rotate -90", 0, 1584, 1224}, {"/Rotate 450", 0, 1584, 1224},
  };
  for (const Case& c : cases) {
    PageSetup setup;
    setup.contents = {"0 0 m"};
    setup.mediaBox = "[0 0 612 792]";
    setup.pageExtra = c.pageExtra;
    auto doc = MakePageDocument(setup);
    RenderOptions o;
    o.dpi = 144;
    o.rotate = c.rotate;
    auto [w, h] = Canvas(*doc, o);
    EXPECT_EQ(w, c.width) << c.pageExtra << " + " << c.rotate;
    EXPECT_EQ(h, c.height) << c.pageExtra << " + " << c.rotate;
  }
}

TEST(PageTransformation, CornersLandOnTheCanvasCorners) {
  // A page box away from the origin, at 144 dpi (s = 2).
  const TPageGeometry page{10, 110, 220, 20, 100, 200};
  struct Case {
    int32_t rotation;
    TPointF topLeft, bottomRight;  // device points of (L, T) and (R, B)
  };
  const Case cases[] = {
      {0, {0, 0}, {200, 400}},
      {90, {400, 0}, {0, 200}},
      {180, {200, 400}, {0, 0}},
      {270, {0, 200}, {400, 0}},
  };
  for (const Case& c : cases) {
    TPDFMatrix m = PageDeviceTransformation(page, 144, c.rotation, 0, 0);
    TPointF tl = TransformPoint(m, {page.Left, page.Top});
    TPointF br = TransformPoint(m, {page.Right, page.Bottom});
    EXPECT_FLOAT_EQ(tl.X, c.topLeft.X) << c.rotation;
    EXPECT_FLOAT_EQ(tl.Y, c.topLeft.Y) << c.rotation;
    EXPECT_FLOAT_EQ(br.X, c.bottomRight.X) << c.rotation;
    EXPECT_FLOAT_EQ(br.Y, c.bottomRight.Y) << c.rotation;
    // Offsets move the page by s times their value.
    TPDFMatrix shifted = PageDeviceTransformation(page, 144, c.rotation, 5, 7);
    TPointF p = TransformPoint(shifted, {page.Left, page.Top});
    EXPECT_FLOAT_EQ(p.X, c.topLeft.X + 10) << c.rotation;
    EXPECT_FLOAT_EQ(p.Y, c.topLeft.Y + 14) << c.rotation;
  }
}

TEST_F(PageSetUp, ContentStreamsAreJoinedWithLineFeeds) {
  // Operands at the end of one stream meet their operator in the next; the last token of a stream
  // never runs into the first of the next ("rg" and "10" would make "rg10").
  PageSetup setup;
  setup.contents = {"1 0 0 rg", "10 10", "30 30 re f 0 0 1 rg", "60 60 30 30 re", "f"};
  auto doc = MakePageDocument(setup);
  MessageCapture messages;
  auto bmp = Render(*doc, {});
  EXPECT_EQ(Probe(*bmp, 25, 75), kRed);
  EXPECT_EQ(Probe(*bmp, 75, 25), kBlue);
  EXPECT_EQ(Probe(*bmp, 50, 50), kWhite);
  EXPECT_TRUE(messages.Texts().empty()) << messages.Utf8()[0];
}

TEST_F(PageSetUp, ContentsArraySkipsWhatIsNotAStream) {
  PageSetup setup;
  setup.contents = {"1 0 0 rg 0 0 50 50 re", "f"};
  setup.objects[50] = "(not a stream)";
  auto doc = MakePageDocument(setup);
  // The joined content of [4 0 R 50 0 R 5 0 R 7] is the two streams with one LF.
  TPDFDictionary* page = doc->Pages()->PageDict();
  TPDFArray* contents = AsArray(page->FindValueByKeyName("Contents", true));
  ASSERT_NE(contents, nullptr);
  TPDFArray* mixed = doc->CreateObjectArray();
  mixed->Append(contents->GetArrayItem(0));
  mixed->Append(doc->CreateObjectReference(50, 0));
  mixed->Append(doc->CreateObjectStream(""));
  mixed->Append(contents->GetArrayItem(1));
  mixed->Append(doc->CreateObjectNumeric(7));
  TPDFDictionary* copy = doc->CreateObjectDictionary();
  copy->PutEntry({doc->CreateObjectName("Contents"), mixed});
  AnsiString storage;
  EXPECT_EQ(PageContentOf(copy, storage), "1 0 0 rg 0 0 50 50 re\nf");
}

TEST_F(PageSetUp, RotatedPageIsDrawnRotated) {
  // A red square in the page's top-left corner.
  PageSetup setup;
  setup.contents = {"1 0 0 rg 0 180 20 20 re f"};
  setup.mediaBox = "[0 0 100 200]";
  struct Case {
    const char* pageExtra;
    int32_t rotate;
    int x, y;  // a pixel inside the square on the canvas
  };
  const Case cases[] = {
      {"", 0, 10, 10},               // top-left
      {"", 90, 190, 10},             // the page's top edge on the right, its left edge on top
      {"/Rotate 90", 270, 10, 10},   // the rotations add up to 0
      {"/Rotate 180", 0, 90, 190},   // bottom-right
      {"", 270, 10, 90},             // bottom-left
  };
  for (const Case& c : cases) {
    setup.pageExtra = c.pageExtra;
    auto doc = MakePageDocument(setup);
    RenderOptions o;
    o.rotate = c.rotate;
    auto bmp = Render(*doc, o);
    EXPECT_EQ(Probe(*bmp, c.x, c.y), kRed) << c.pageExtra << " + " << c.rotate;
  }
}

TEST_F(PageSetUp, OffsetsMoveThePageAndItsClip) {
  // The whole page is painted; the clip keeps the paint on the page wherever the offsets put it.
  PageSetup setup;
  setup.contents = {"1 0 0 rg -1000 -1000 3000 3000 re f"};
  struct Case {
    float dpi, ox, oy;
  };
  const Case cases[] = {{72, 20, 10}, {144, 10, 5}, {72, -20, -10}};
  for (const Case& c : cases) {
    auto doc = MakePageDocument(setup);
    RenderOptions o;
    o.dpi = c.dpi;
    o.offsetX = c.ox;
    o.offsetY = c.oy;
    const int size = int(100 * c.dpi / 72);
    auto bmp = Render(*doc, o, 2 * size, 2 * size);
    const int x0 = int(c.ox * c.dpi / 72), y0 = int(c.oy * c.dpi / 72);
    for (int y : {y0, y0 + size / 2, y0 + size - 1}) {
      for (int x : {x0, x0 + size / 2, x0 + size - 1}) {
        if (x < 0 || y < 0) continue;
        EXPECT_EQ(Probe(*bmp, x, y), kRed) << c.dpi << " " << c.ox << " at " << x << "," << y;
      }
    }
    if (y0 >= 0) {
      EXPECT_EQ(Probe(*bmp, x0 + size + 1, y0 + 2), kWhite);
    }
    if (y0 + size < 2 * size && x0 >= 0) {
      EXPECT_EQ(Probe(*bmp, x0 + 2, y0 + size + 1), kWhite);
    }
  }
}

TEST_F(PageSetUp, ExtractionCoordinatesStartAtTheBoxCornerWithTheOffsets) {
  PageSetup setup;
  setup.contents = {"10 20 m"};
  setup.mediaBox = "[10 20 110 220]";
  for (const char* rotate : {"", "/Rotate 90"}) {
    setup.pageExtra = rotate;
    auto doc = MakePageDocument(setup);
    TPostScriptRasterizer r(doc.get(), TRasterizerMode::rmTextExtraction);
    r.FDPI = 300;
    r.FOffsetX = 5;
    r.FOffsetY = 7;
    r.ProcessCurrentPage(1, false);
    EXPECT_EQ(r.FDPI, 72);
    EXPECT_FLOAT_EQ(r.FGraphicsConfiguration.X, 5) << rotate;
    EXPECT_FLOAT_EQ(r.FGraphicsConfiguration.Y, -7) << rotate;
  }
}

TEST_F(PageSetUp, NoSelectedPageCancels) {
  PageSetup setup;
  setup.contents = {"0 0 m"};
  auto doc = MakePageDocument(setup);
  TPDFDocument empty;
  for (TPDFDocument* d : {&empty}) {
    TPostScriptRasterizer r(d, TRasterizerMode::rmRendering);
    try {
      r.ProcessCurrentPage(1, false);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Operation canceled: no page is selected.");
    }
  }
}

TEST_F(PageSetUp, ImagePassAfterACompletedWalkReturnsAtOnce) {
  PageSetup setup;
  setup.contents = {"1 2"};  // leaves operands: each walk reports them
  auto doc = MakePageDocument(setup);
  MessageCapture messages;
  {
    TPostScriptRasterizer text(doc.get(), TRasterizerMode::rmTextExtraction);
    text.ProcessCurrentPage(1, false);
  }
  EXPECT_EQ(messages.Texts().size(), 1u);
  EXPECT_FALSE(doc->Pages()->ImageExtracted());  // text extraction lists no images
  Render(*doc, {}, 100, 100);
  EXPECT_EQ(messages.Texts().size(), 2u);
  EXPECT_TRUE(doc->Pages()->ImageExtracted());
  TPostScriptRasterizer images(doc.get(), TRasterizerMode::rmImageExtraction);
  images.ProcessCurrentPage(1, false);
  EXPECT_EQ(messages.Texts().size(), 2u);
}

TEST_F(PageSetUp, TransparencyGroupScanFindsGroupsInNestedForms) {
  // Page resources: /F1 draws /F2 (looked up in the page's resources too), which has a group.
  PageSetup setup;
  setup.contents = {"/F1 Do /Im9 Do"};
  setup.resources = "<< /XObject << /F1 50 0 R /F2 51 0 R /F3 52 0 R /Self 53 0 R >> >>";
  setup.streams[50] = {"/Type /XObject /Subtype /Form /BBox [0 0 1 1]", "/F2 Do"};
  setup.streams[51] = {"/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Group << /S /Transparency >>", ""};
  setup.streams[52] = {"/Type /XObject /Subtype /Form /BBox [0 0 1 1]", "0 0 m BI /W 1 /H 1 ID ( EI /F2 Do"};
  setup.streams[53] = {"/Type /XObject /Subtype /Form /BBox [0 0 1 1]", "/Self Do"};
  auto doc = MakePageDocument(setup);
  TPostScriptRasterizer r(doc.get(), TRasterizerMode::rmRendering);
  MessageCapture messages;
  EXPECT_TRUE(r.ObjectHasTransparencyGroup(doc->Pages()->PageDict()));
  EXPECT_TRUE(r.ContentHasTransparencyGroup("/F3 Do"));  // inline image data is not content
  EXPECT_FALSE(r.ContentHasTransparencyGroup("/Self Do"));  // terminates
  EXPECT_FALSE(r.ContentHasTransparencyGroup("/Im9 Do"));
  EXPECT_TRUE(messages.Contains("XObject not found: Im9"));
  EXPECT_FALSE(r.ContentHasTransparencyGroup("q Q"));
}

TEST_F(PageSetUp, PrinterRenderingDrawsOnTheDeviceContext) {
  // With a group the page goes through a 300 dpi bitmap cleared to white; without, it is drawn
  // directly and the device context keeps its own ground. Both give the page's ink.
  const struct {
    const char* group;
    uint32_t ground;  // what shows where the page has no ink
  } cases[] = {{"", kBlue}, {"/Group << /S /Transparency >>", kWhite}};
  for (const auto& c : cases) {
    PageSetup setup;
    setup.contents = {"1 0 0 rg 0 0 50 100 re f"};
    setup.pageExtra = c.group;
    auto doc = MakePageDocument(setup);
    gdip::Bitmap target(100, 100, gdip::PixelFormat32bppPARGB);
    {
      auto g = gdip::Graphics::FromImage(&target);
      g->Clear(gdip::Color(kBlue));
    }
    gdip::HDC dc = gdip::CreateDCForBitmap(&target);
    ASSERT_NE(dc, nullptr);
    {
      TPostScriptRasterizer r(doc.get(), TRasterizerMode::rmRendering);
      r.FDC = dc;
      r.FDestination = TRasterizerDestLog::rdlDC;
      r.FDestinationDevice = TRasterizerDestDev::rddForPrinter;
      r.ProcessCurrentPage(1, false);
    }
    gdip::DeleteDC(dc);
    EXPECT_TRUE(Near(Probe(target, 25, 50), kRed, 2)) << c.group;
    EXPECT_TRUE(Near(Probe(target, 75, 50), c.ground, 2)) << c.group;
  }
}

TEST_F(PageSetUp, TransparencyGroupScanReadsOnlyForms) {
  // An image's samples are no content, even when they spell an operator drawing a group.
  PageSetup setup;
  setup.contents = {"/Im1 Do"};
  setup.resources = "<< /XObject << /Im1 50 0 R /G 51 0 R >> >>";
  setup.streams[50] = {"/Type /XObject /Subtype /Image /Width 6 /Height 1 /ColorSpace /DeviceGray "
                       "/BitsPerComponent 8",
                       "/G Do "};
  setup.streams[51] = {"/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Group << /S /Transparency >>", ""};
  auto doc = MakePageDocument(setup);
  TPostScriptRasterizer r(doc.get(), TRasterizerMode::rmRendering);
  EXPECT_FALSE(r.ObjectHasTransparencyGroup(doc->Pages()->PageDict()));
  EXPECT_TRUE(r.ContentHasTransparencyGroup("/G Do"));
}

TEST_F(PageSetUp, BoxWithoutAreaTakesTheDefaultPageSize) {
  // The exports report such a page as 612 x 792 (or the side that exists): it is drawn so.
  const struct {
    const char* box;
    int x, y;  // a pixel the page paints, in a 612 x 792 canvas
  } cases[] = {{"[0 0 0 0]", 600, 780}, {"[0 0 0 100]", 600, 50}, {"[0 0 100 0]", 50, 780}};
  for (const auto& c : cases) {
    PageSetup setup;
    setup.contents = {"1 0 0 rg -10 -10 1000 1000 re f"};
    setup.mediaBox = c.box;
    auto doc = MakePageDocument(setup);
    auto bmp = Render(*doc, {}, 612, 792);
    EXPECT_EQ(Probe(*bmp, c.x, c.y), kRed) << c.box;
  }
}

}  // namespace
