// Path construction, painting, clipping and line style, read back through pixel probes.
#include <gtest/gtest.h>

#include "support/MessageCapture.h"
#include "tests/platform/GdipProbe.h"
#include "tests/render/RasterizerFixture.h"

using namespace vx;
using namespace vxtest;

namespace {

using PathOperators = RasterizerTest;

std::unique_ptr<gdip::Bitmap> RenderContent(RasterizerTest& t, const std::string& content, float dpi = 72) {
  PageSetup setup;
  setup.contents = {content};
  auto doc = MakePageDocument(setup);
  RasterizerTest::RenderOptions o;
  o.dpi = dpi;
  return t.Render(*doc, o);
}

TEST_F(PathOperators, FillRulesAndPaintingOperators) {
  // Two nested squares drawn the same way round: non-zero fills the hole, even-odd leaves it.
  const std::string squares = "10 10 80 80 re 30 30 40 40 re ";
  struct Case {
    std::string content;
    gdip::ARGB centre, ring;
  };
  const Case cases[] = {
      {"1 0 0 rg " + squares + "f", kRed, kRed},
      {"1 0 0 rg " + squares + "F", kRed, kRed},
      {"1 0 0 rg " + squares + "f*", kWhite, kRed},
      {"1 0 0 rg 0 0 1 RG 2 w " + squares + "B*", kWhite, kRed},
      {"1 0 0 rg 0 0 1 RG 2 w " + squares + "b", kRed, kRed},
      {"1 0 0 rg " + squares + "n", kWhite, kWhite},
      {"1 0 0 rg " + squares + "S", kWhite, kWhite},  // a stroke of width 1 only on the edges
  };
  for (const Case& c : cases) {
    auto bmp = RenderContent(*this, c.content);
    EXPECT_EQ(Probe(*bmp, 50, 50), c.centre) << c.content;
    EXPECT_EQ(Probe(*bmp, 20, 50), c.ring) << c.content;
  }
}

TEST_F(PathOperators, CurvesAndClosingFollowTheCurrentPoint) {
  // v takes the current point as first control, y the end point as second; h returns to the
  // start, so the l that follows it starts a new subpath there.
  auto bmp = RenderContent(*this,
                           "0 0 1 rg 10 10 m 90 10 l 90 90 l h 10 90 l 50 90 l f "
                           "1 0 0 rg 50 50 m 50 50 90 90 v 50 90 90 50 y f");
  EXPECT_EQ(Probe(*bmp, 80, 85), kBlue);  // inside the triangle 10,10 90,10 90,90
  EXPECT_EQ(Probe(*bmp, 15, 20), kBlue);  // the second subpath 10,10 10,90 50,90
  EXPECT_EQ(Probe(*bmp, 40, 40), kWhite);
}

TEST_F(PathOperators, ClipAppliesWhenThePathEndsAndStopsAtRestore) {
  // W n: the clip is set by n; the fill inside q is limited to the left half, the one after Q is
  // not.
  auto bmp = RenderContent(*this,
                           "q 0 0 50 100 re W n 1 0 0 rg 0 0 100 100 re f Q "
                           "0 0 1 rg 0 0 100 10 re f");
  EXPECT_EQ(Probe(*bmp, 25, 50), kRed);
  EXPECT_EQ(Probe(*bmp, 75, 50), kWhite);
  EXPECT_EQ(Probe(*bmp, 75, 95), kBlue);
  // W f: the fill that ends the path still paints with the clip in force before it.
  auto second = RenderContent(*this,
                              "1 0 0 rg 0 0 50 100 re W f 0 0 1 rg 0 0 100 100 re f");
  EXPECT_EQ(Probe(*second, 25, 50), kBlue);
  EXPECT_EQ(Probe(*second, 75, 50), kWhite);
  // W* uses the even-odd rule.
  auto third = RenderContent(*this, "10 10 80 80 re 30 30 40 40 re W* n 1 0 0 rg 0 0 100 100 re f");
  EXPECT_EQ(Probe(*third, 50, 50), kWhite);
  EXPECT_EQ(Probe(*third, 20, 50), kRed);
}

TEST_F(PathOperators, PathBegunBeforeSaveContinuesAfterRestore) {
  auto bmp = RenderContent(*this, "1 0 0 rg 10 10 m 90 10 l q 0 0 1 rg Q 90 90 l f");
  EXPECT_EQ(Probe(*bmp, 80, 80), kRed);
}

TEST_F(PathOperators, DashPatternOfOneElementIsOnAndOffOfThatLength) {
  // A horizontal line of width 2 along y = 50; 72 dpi: one pixel a unit.
  auto bmp = RenderContent(*this, "[3] 0 d 2 w 0 50 m 100 50 l S");
  EXPECT_EQ(RowPicture(*bmp, 50, 0, 18, kBlack), "###...###...###...");
  auto phased = RenderContent(*this, "[3] 1 d 2 w 0 50 m 100 50 l S");
  EXPECT_EQ(RowPicture(*phased, 50, 0, 18, kBlack), "##...###...###...#");
  auto solid = RenderContent(*this, "[3] 0 d [] 0 d 2 w 0 50 m 100 50 l S");
  EXPECT_EQ(RowPicture(*solid, 50, 0, 18, kBlack), "##################");
  // Dash lengths are user-space lengths: twice as long at 144 dpi and under a scaling CTM.
  auto fine = RenderContent(*this, "[3] 0 d 2 w 0 50 m 100 50 l S", 144);
  EXPECT_EQ(RowPicture(*fine, 100, 0, 18, kBlack), "######......######");
  auto scaled = RenderContent(*this, "2 0 0 2 0 0 cm [3] 0 d 1 w 0 25 m 50 25 l S");
  EXPECT_EQ(RowPicture(*scaled, 50, 0, 18, kBlack), "######......######");
  // A CTM scaling x and y apart: each dash keeps its user length along the line (20 units are
  // 2 pixels across and 20 pixels up).
  auto across = RenderContent(*this, "0.1 0 0 1 0 0 cm [20 20] 0 d 5 w 0 50 m 1000 50 l S");
  EXPECT_EQ(RowPicture(*across, 50, 0, 18, kBlack), "##..##..##..##..##");
  auto up = RenderContent(*this, "1 0 0 0.1 0 0 cm [20 20] 0 d 5 w 50 0 m 50 1000 l S");
  EXPECT_EQ(ColumnPicture(*up, 50, 82, 100, kBlack), "##..##..##..##..##");
  // A zero-length dash does not break the rest of the page.
  auto zero = RenderContent(*this, "[0] 0 d 0 50 m 100 50 l S [] 0 d 1 0 0 rg 0 0 10 10 re f");
  EXPECT_EQ(Probe(*zero, 5, 95), kRed);
}

TEST_F(PathOperators, LineWidthFollowsTheCTM) {
  // A vertical line at x = 50 device pixels, 8 device pixels wide in each case.
  const char* cases[] = {
      "8 w 50 0 m 50 100 l S",
      "2 0 0 2 0 0 cm 4 w 25 0 m 25 50 l S",
      // Rotated by 90 degrees: the user x axis runs up the page.
      "0 1 -1 0 100 0 cm 8 w 0 50 m 100 50 l S",
      "0 2 -2 0 100 0 cm 4 w 0 25 m 50 25 l S",
  };
  for (const char* content : cases) {
    auto bmp = RenderContent(*this, content);
    EXPECT_EQ(RowPicture(*bmp, 50, 40, 60, kBlack), "......########......") << content;
  }
}

TEST_F(PathOperators, NothingIsDrawnInTextExtraction) {
  // The current point still follows the path operators.
  PageSetup setup;
  struct Case {
    const char* content;
    float x, y;
  };
  const Case cases[] = {
      {"10 20 m", 10, 20},
      {"10 20 m 30 40 l", 30, 40},
      {"5 6 7 8 re", 5, 6},
      {"1 2 3 4 5 6 c", 5, 6},
      {"1 2 m 3 4 5 6 v", 5, 6},
      {"1 2 3 4 y", 3, 4},
      {"2 0 0 2 1 1 cm 10 20 m", 21, 41},
      {"1 2 m 3 4 l h", 1, 2},
  };
  for (const Case& c : cases) {
    setup.contents = {c.content};
    auto doc = MakePageDocument(setup);
    TPostScriptRasterizer r(doc.get(), TRasterizerMode::rmTextExtraction);
    EXPECT_EQ(r.Rendering(), nullptr);
    r.ProcessCurrentPage(1, false);
    EXPECT_FLOAT_EQ(r.FGraphicsConfiguration.X, c.x) << c.content;
    EXPECT_FLOAT_EQ(r.FGraphicsConfiguration.Y, c.y) << c.content;
  }
}

}  // namespace
