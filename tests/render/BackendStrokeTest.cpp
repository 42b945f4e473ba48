#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/render/BackendFixture.h"

using namespace vx;
using namespace vxtest;

namespace {

class BackendStroke : public vxtest::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    be->SetStrokeColor(vxtest::kRedByte);
    be->SetMiterLimit(10);
  }
  // A line through points given in user space, handed over through the CTM as the
  // interpreter does, and stroked with the pen that CTM shapes.
  void Line(const TPDFMatrix& ctm, float x0, float y0, float x1, float y1) {
    TPointF a = TransformPoint(ctm, {x0, y0}), b = TransformPoint(ctm, {x1, y1});
    be->BeginSubPath(a.X, a.Y);
    be->AddLineToPath(b.X, b.Y);
    be->StrokePath(ctm);
    be->ResetPath();
  }
};

}  // namespace

TEST_F(BackendStroke, WidthIsCountedInUserSpaceThroughTheWholeCtm) {
  struct Case {
    const char* name;
    TPDFMatrix ctm;
    float x0, y0, x1, y1;  // user space
    int column, row;       // where the thickness is counted (-1: not counted that way)
    int width;
  };
  const Case cases[] = {
      {"identity, horizontal", IdentityMatrix, 4, 20.5f, 60, 20.5f, 30, -1, 3},
      {"scale 2, horizontal", MakeMatrix(2, 0, 0, 2, 0, 0), 2, 10.25f, 30, 10.25f, 30, -1, 6},
      // A quarter turn keeps the width: the pen turns with the page.
      {"quarter turn, horizontal in user space", MakeMatrix(0, 1, -1, 0, 64, 0), 4, 20.5f, 60, 20.5f, -1, 30, 3},
      {"quarter turn and scale 2", MakeMatrix(0, 2, -2, 0, 64, 0), 2, 10.25f, 30, 10.25f, -1, 30, 6},
      // Stretched along x only: a horizontal line keeps 3, a vertical one gets 6.
      {"x stretch, horizontal", MakeMatrix(2, 0, 0, 1, 0, 0), 2, 20.5f, 30, 20.5f, 30, -1, 3},
      {"x stretch, vertical", MakeMatrix(2, 0, 0, 1, 0, 0), 10.25f, 4, 10.25f, 60, -1, 30, 6},
  };
  for (const Case& c : cases) {
    Make(64, 64);
    be->SetStrokeColor(vxtest::kRedByte);
    be->SetLineWidth(3);
    Line(c.ctm, c.x0, c.y0, c.x1, c.y1);
    if (c.column >= 0) {
      EXPECT_EQ(PaintedInColumn(c.column), c.width) << c.name;
    }
    if (c.row >= 0) {
      EXPECT_EQ(PaintedInRow(c.row), c.width) << c.name;
    }
  }
}

TEST_F(BackendStroke, ThinPensDrawOneDevicePixel) {
  for (float w : {0.0f, 0.3f, std::numeric_limits<float>::quiet_NaN()}) {
    Make(32, 32);
    be->SetStrokeColor(vxtest::kRedByte);
    be->SetLineWidth(w);
    Line(IdentityMatrix, 2, 10.5f, 30, 10.5f);
    EXPECT_EQ(PaintedInColumn(16), 1) << w;
  }
  // A pen whose shape has no area (a CTM that collapses everything) is the same thin line.
  Make(32, 32);
  be->SetStrokeColor(vxtest::kRedByte);
  be->SetLineWidth(4);
  be->BeginSubPath(2, 10.5f);
  be->AddLineToPath(30, 10.5f);
  be->StrokePath(MakeMatrix(0, 0, 0, 0, 0, 0));
  EXPECT_EQ(PaintedInColumn(16), 1);
}

TEST_F(BackendStroke, ExactWidthOneAndScaledPens) {
  be->SetLineWidth(1);
  be->BeginSubPath(2, 10.5f);
  be->AddLineToPath(60, 10.5f);
  be->StrokePath(1, 1);
  EXPECT_EQ(PaintedInColumn(30), 1);
  be->ResetPath();
  be->BeginSubPath(2, 40);
  be->AddLineToPath(60, 40);
  be->StrokePath(1, 4);  // pen scaled along y
  EXPECT_EQ(PaintedInColumn(30), 1 + 4);
  // The path stays for a fill after the stroke.
  EXPECT_EQ(be->CurrentPath().GetPointCount(), 2);
}

TEST_F(BackendStroke, CapsAtTheEndOfALine) {
  struct Case {
    int cap;
    std::string row;  // row 20 around the end at x = 30
  };
  const Case cases[] = {{0, "###...."}, {1, "######."}, {2, "######."}, {9, "###...."}};
  for (const Case& c : cases) {
    Make(40, 40);
    be->SetStrokeColor(vxtest::kRedByte);
    be->SetLineWidth(6);
    be->SetLineCapStyle(c.cap);
    Line(IdentityMatrix, 10, 20, 30, 20);
    EXPECT_EQ(Row(20, 27, 34), c.row) << "cap " << c.cap;
    // Round caps are cut off towards the corners, square ones are not.
    const bool corner = At(32, 17) == kRed;
    EXPECT_EQ(corner, c.cap == 2) << "cap " << c.cap;
  }
}

TEST_F(BackendStroke, JoinsAndTheMiterLimit) {
  struct Case {
    int join;
    float limit;
    bool row6, row7;  // pixels just above the vertex at (30, 10)
  };
  // The miter of this corner reaches 1.8 half-widths beyond the outer edges' corner.
  const Case cases[] = {{0, 10, true, true}, {0, 1.5f, false, false}, {1, 10, false, true},
                        {2, 10, false, false}, {7, 1.5f, true, true}};
  for (const Case& c : cases) {
    Make(60, 50);
    be->SetStrokeColor(vxtest::kRedByte);
    be->SetLineWidth(6);
    be->SetLineJoinStyle(c.join);
    be->SetMiterLimit(c.limit);
    be->BeginSubPath(10, 40);
    be->AddLineToPath(30, 10);
    be->AddLineToPath(50, 40);
    be->StrokePath(1, 1);
    EXPECT_EQ(At(30, 6) == kRed, c.row6) << "join " << c.join << " limit " << c.limit;
    EXPECT_EQ(At(30, 7) == kRed, c.row7) << "join " << c.join << " limit " << c.limit;
  }
}

TEST_F(BackendStroke, DashesCountInLineWidthsOfThePensSpace) {
  struct Case {
    const char* name;
    TPDFMatrix ctm;
    float width;
    TSingleDynArray dash;  // user space
    float x0, y0, x1, y1;  // user space
    bool vertical;         // read column 10 instead of row 10
    std::string picture;
  };
  // The interpreter hands the entries over in line widths (DashScaleFor); a CTM that scales x
  // and y apart keeps each dash its user length along the line.
  const Case cases[] = {
      {"width 1", IdentityMatrix, 1, {3, 3}, 0, 10.5f, 30, 10.5f, false, "###...###...###...###..."},
      {"width 2", IdentityMatrix, 2, {3, 3}, 0, 10, 30, 10, false, "###...###...###...###..."},
      {"scale 2", MakeMatrix(2, 0, 0, 2, 0, 0), 1, {3, 3}, 0, 5.25f, 30, 5.25f, false, "######......######......"},
      {"x scaled by 0.1", MakeMatrix(0.1f, 0, 0, 1, 0, 0), 5, {20, 20}, 0, 10, 600, 10, false,
       "##..##..##..##..##..##.."},
      {"y scaled by 0.1", MakeMatrix(1, 0, 0, 0.1f, 0, 0), 5, {20, 20}, 10, 0, 10, 600, true,
       "##..##..##..##..##..##.."},
      // A thin line is one device pixel wide; its dashes are laid out in device pixels.
      {"thin line, scale 0.5", MakeMatrix(0.5f, 0, 0, 0.5f, 0, 0), 1, {4, 4}, 0, 21, 60, 21, false,
       "##..##..##..##..##..##.."},
  };
  for (const Case& c : cases) {
    Make(64, 64);
    be->SetSmoothingMode(gdip::SmoothingModeNone);
    be->SetStrokeColor(vxtest::kRedByte);
    be->SetLineWidth(c.width);
    be->SetLineDash(c.dash, 0, TGDIPRendering::DashScaleFor(c.width));
    Line(c.ctm, c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(c.vertical ? Column(10, 0, 24) : Row(10, 0, 24), c.picture) << c.name;
  }
}

TEST_F(BackendStroke, OneTestDecidesWhatIsAThinLine) {
  const struct {
    TPDFMatrix ctm;
    float width;
    bool thin;
  } cases[] = {
      {IdentityMatrix, 1, false},         {IdentityMatrix, 0.9f, true},
      {MakeMatrix(0.1f, 0, 0, 1, 0, 0), 5, false},  // 5 px across a horizontal line
      {MakeMatrix(0.1f, 0, 0, 0.1f, 0, 0), 5, true}, {MakeMatrix(0, 0, 0, 0, 0, 0), 100, true},
  };
  for (const auto& c : cases) {
    be->SetLineWidth(c.width);
    EXPECT_EQ(be->IsThinLine(c.ctm), c.thin) << c.width << " " << c.ctm.a;
  }
}

TEST_F(BackendStroke, DashPhaseAndClearingTheDash) {
  be->SetLineWidth(1);
  be->SetLineDash({3, 3}, 2, 1);
  Line(IdentityMatrix, 0, 10.5f, 24, 10.5f);
  EXPECT_EQ(Row(10, 0, 12), "#...###...##");
  be->ClearLineDash();
  EXPECT_EQ(be->LineDashArray().size(), 2u);  // kept, but not used
  Line(IdentityMatrix, 0, 20.5f, 24, 20.5f);
  EXPECT_EQ(Row(20, 0, 12), "############");
}

TEST_F(BackendStroke, PatternsTheLayerCannotTakeDrawSolidAndThePageGoesOn) {
  const TSingleDynArray bad[] = {{0, 0}, {-2, 3}, {std::numeric_limits<float>::infinity(), 1}};
  int y = 5;
  for (const TSingleDynArray& dash : bad) {
    be->SetLineWidth(1);
    be->SetLineDash(dash, std::numeric_limits<float>::quiet_NaN(), 1);
    Line(IdentityMatrix, 0, y + 0.5f, 20, y + 0.5f);
    EXPECT_EQ(Row(y, 0, 20), std::string(20, '#')) << y;
    y += 5;
  }
  be->SetLineDash({2, 2}, 0, 1);
  Line(IdentityMatrix, 0, 40.5f, 8, 40.5f);
  EXPECT_EQ(Row(40, 0, 8), "##..##..");
}
