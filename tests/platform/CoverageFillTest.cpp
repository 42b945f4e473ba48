// Fills of paths with very many edges go through our own coverage rasteriser: its coverage
// agrees with cairo's on ordinary figures, follows both fill rules, and a path of thousands of
// overlapping figures draws the same as when cairo fills it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/gdiplus/CoverageFill.h"
#include "platform/gdiplus/GdiPlus.h"
#include "tests/platform/GdipProbe.h"
#include "tests/platform/GdipSession.h"

using namespace vx::gdip;

namespace {

std::vector<DPoint> Square(double x0, double y0, double x1, double y1, bool reversed = false) {
  std::vector<DPoint> s = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  if (reversed) std::swap(s[1], s[3]);
  return s;
}

TEST(CoverageFill, SquaresUnderBothRules) {
  struct Case {
    const char* what;
    std::vector<std::vector<DPoint>> figures;
    FillMode mode;
    uint8_t inner, overlap;  // coverage at (2, 2) and at (5, 5)
  } cases[] = {
      {"one square", {Square(1, 1, 7, 7)}, FillModeWinding, 255, 255},
      {"overlap, winding", {Square(1, 1, 7, 7), Square(4, 4, 9, 9)}, FillModeWinding, 255, 255},
      {"overlap, even-odd", {Square(1, 1, 7, 7), Square(4, 4, 9, 9)}, FillModeAlternate, 255, 0},
      {"reversed hole, winding", {Square(1, 1, 9, 9), Square(4, 4, 7, 7, true)}, FillModeWinding, 255, 0},
      {"same-way inner, winding", {Square(1, 1, 9, 9), Square(4, 4, 7, 7)}, FillModeWinding, 255, 255},
      {"two-point figure", {{{1, 1}, {8, 8}}}, FillModeWinding, 0, 0},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> m = RasterizeCoverage(c.figures, c.mode, 0, 0, 10, 10);
    EXPECT_EQ(m[2 * 10 + 2], c.inner) << c.what;
    EXPECT_EQ(m[5 * 10 + 5], c.overlap) << c.what;
    EXPECT_EQ(m[0], 0) << c.what;
  }
  // Fractional edges give partial coverage, vertical ones by sub-rows, horizontal ones exactly.
  const std::vector<uint8_t> half = RasterizeCoverage({Square(0.5, 0, 3, 2.6)}, FillModeWinding, 0, 0, 4, 3);
  EXPECT_NEAR(half[0], 128, 2);       // x 0.5..1 of pixel 0
  EXPECT_EQ(half[1], 255);
  EXPECT_NEAR(half[2 * 4 + 1], 153, 3);  // y 2..2.6: three of five sub-rows
  EXPECT_EQ(half[3], 0);
}

TEST(CoverageFill, OffsetsAndFiguresOutsideTheBox) {
  // The box starts at (10, 20); a figure above it and one reaching past its right side.
  const std::vector<uint8_t> m =
      RasterizeCoverage({Square(10, 0, 14, 5), Square(12, 21, 40, 23)}, FillModeWinding, 10, 20, 6, 4);
  EXPECT_EQ(m[0], 0);
  EXPECT_EQ(m[1 * 6 + 2], 255);
  EXPECT_EQ(m[1 * 6 + 5], 255);
  EXPECT_EQ(m[3 * 6 + 3], 0);
}

class CoverageFillDraw : public vxtest::GdipCanvasTest {
 protected:
  std::vector<int> Alphas() {
    std::vector<int> a;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) a.push_back(int(vxtest::Probe(*bmp, x, y) >> 24));
    return a;
  }
};

// A grid of 2500 small squares at fractional positions in one path (through the mask) draws as
// the same squares filled one by one (through cairo), within antialiasing.
TEST_F(CoverageFillDraw, OnePathOfManyFiguresMatchesThemFilledOneByOne) {
  SolidBrush red{Color(vxtest::kRed)};
  auto square = [](GraphicsPath& p, int i, int j) {
    p.StartFigure();
    p.AddRectangle(RectF(0.3f + 2 * i, 0.7f + 2 * j, 1.3f, 0.9f));
  };
  Make(100, 100);
  g->SetSmoothingMode(SmoothingModeAntiAlias);
  GraphicsPath big(FillModeWinding);
  for (int i = 0; i < 50; ++i)
    for (int j = 0; j < 50; ++j) square(big, i, j);
  ASSERT_GT(size_t(big.GetPointCount()), kCoverageFillEdges);
  ASSERT_EQ(g->FillPath(&red, &big), Ok);
  const std::vector<int> viaMask = Alphas();
  Make(100, 100);
  g->SetSmoothingMode(SmoothingModeAntiAlias);
  for (int i = 0; i < 50; ++i)
    for (int j = 0; j < 50; ++j) {
      GraphicsPath one(FillModeWinding);
      square(one, i, j);
      ASSERT_EQ(g->FillPath(&red, &one), Ok);
    }
  const std::vector<int> viaCairo = Alphas();
  int worst = 0;
  for (size_t k = 0; k < viaMask.size(); ++k) worst = std::max(worst, std::abs(viaMask[k] - viaCairo[k]));
  EXPECT_LE(worst, 40);
  EXPECT_NEAR(viaMask[size_t(1 * 100 + 1)], 92, 12);  // 0.6 x 0.6 of pixel (1, 1) covered
}

// Stacked copies of one star: an even pile cancels under even-odd, and under winding it is the
// star itself; neither takes cairo's quadratic path.
TEST_F(CoverageFillDraw, StackedFiguresFollowTheFillRule) {
  auto pile = [](FillMode mode) {
    GraphicsPath p(mode);
    const PointF pts[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    for (int i = 0; i < 1000; ++i) {
      p.StartFigure();
      p.AddPolygon(pts, 5);
    }
    return p;
  };
  SolidBrush red{Color(vxtest::kRed)};
  Make(100, 100);
  GraphicsPath even = pile(FillModeAlternate);
  ASSERT_EQ(g->FillPath(&red, &even), Ok);
  EXPECT_EQ(vxtest::Probe(*bmp, 50, 20), vxtest::kNone);
  Make(100, 100);
  GraphicsPath wound = pile(FillModeWinding);
  ASSERT_EQ(g->FillPath(&red, &wound), Ok);
  EXPECT_EQ(vxtest::Probe(*bmp, 50, 20), vxtest::kRed);
  EXPECT_EQ(vxtest::Probe(*bmp, 50, 50), vxtest::kRed);  // the centre pentagon: winding 2
  EXPECT_EQ(vxtest::Probe(*bmp, 5, 5), vxtest::kNone);
}

}  // namespace
