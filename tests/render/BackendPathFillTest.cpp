#include <gtest/gtest.h>

#include "tests/render/BackendFixture.h"

using namespace vx;
using namespace vxtest;

namespace {

class BackendPath : public vxtest::BackendTest {
 protected:
  // The i-th point of the current path.
  gdip::PointF Pt(size_t i) { return be->CurrentPath().Points().at(i); }
  uint8_t Type(size_t i) { return be->CurrentPath().Types().at(i) & gdip::PathPointTypePathTypeMask; }
};

}  // namespace

TEST_F(BackendPath, FillRulesOfNestedSquaresRunningTheSameWay) {
  struct Case {
    gdip::FillMode mode;
    gdip::ARGB centre;
  };
  for (Case c : {Case{gdip::FillModeWinding, kRed}, Case{gdip::FillModeAlternate, kNone}}) {
    Make(40, 40);
    be->SetFillColor(vxtest::kRedByte);
    RectPath(5, 5, 35, 35);
    RectPath(15, 15, 25, 25);
    be->SetFillMode(c.mode);
    be->FillPath();
    EXPECT_EQ(At(20, 20), c.centre) << c.mode;
    EXPECT_EQ(At(10, 10), kRed) << c.mode;
    EXPECT_EQ(At(2, 2), kNone) << c.mode;
    // Ending the path brings the even-odd rule back.
    be->ResetPath();
    EXPECT_EQ(be->CurrentPath().GetFillMode(), gdip::FillModeAlternate);
    EXPECT_EQ(be->CurrentPath().GetPointCount(), 0);
  }
}

TEST_F(BackendPath, CurrentPointFollowsTheOperations) {
  be->BeginSubPath(1, 2);
  be->BeginSubPath(3, 4);  // a second start adds nothing
  EXPECT_EQ(be->CurrentPath().GetPointCount(), 0);
  EXPECT_EQ(be->X(), 3);
  EXPECT_EQ(be->Y(), 4);
  be->AddLineToPath(10, 4);
  EXPECT_EQ(be->X(), 10);
  be->AddRectangleToPath(20, 20, 5, 5);
  EXPECT_EQ(be->X(), 10);  // rectangles leave it
  EXPECT_EQ(be->Y(), 4);
  be->AddEllipseToPath(0, 0, 8, 6);
  EXPECT_EQ(be->X(), 8);
  EXPECT_EQ(be->Y(), 6);
}

TEST_F(BackendPath, LineAfterCloseStartsAtTheFigureStart) {
  be->BeginSubPath(10, 10);
  be->AddLineToPath(30, 10);
  be->AddLineToPath(30, 30);
  be->ClosePath();
  EXPECT_EQ(be->X(), 10);
  EXPECT_EQ(be->Y(), 10);
  be->AddLineToPath(10, 40);
  // A new figure from (10, 10), not from (30, 30).
  ASSERT_EQ(be->CurrentPath().GetPointCount(), 5);
  EXPECT_EQ(Type(3), gdip::PathPointTypeStart);
  EXPECT_EQ(Pt(3).X, 10);
  EXPECT_EQ(Pt(3).Y, 10);
}

TEST_F(BackendPath, QuadraticCurveBecomesTheEquivalentCubic) {
  be->BeginSubPath(0, 0);
  be->AddQBezierToPath(30, 60, 90, 0);
  ASSERT_EQ(be->CurrentPath().GetPointCount(), 4);
  EXPECT_EQ(Type(1), gdip::PathPointTypeBezier);
  EXPECT_FLOAT_EQ(Pt(1).X, 20);  // P0 + 2/3 (Q - P0)
  EXPECT_FLOAT_EQ(Pt(1).Y, 40);
  EXPECT_FLOAT_EQ(Pt(2).X, 50);  // Q + 1/3 (E - Q)
  EXPECT_FLOAT_EQ(Pt(2).Y, 40);
  EXPECT_EQ(be->X(), 90);
}

TEST_F(BackendPath, SavedPathComesBackAsACopy) {
  RectPath(1, 1, 5, 5);
  be->SetFillMode(gdip::FillModeWinding);
  std::shared_ptr<const TGPGraphicsPath> saved = be->CopyCurrentPath();
  be->ResetPath();
  be->SetCurrentPath(*saved);
  EXPECT_EQ(be->CurrentPath().GetPointCount(), 4);
  EXPECT_EQ(be->CurrentPath().GetFillMode(), gdip::FillModeWinding);
  be->ResetPath();
  EXPECT_EQ(saved->GetPointCount(), 4);
  // Saving with no path costs nothing: every empty copy is the same object.
  EXPECT_EQ(be->CopyCurrentPath(), be->CopyCurrentPath());
  EXPECT_EQ(be->CopyCurrentPath()->GetPointCount(), 0);
}

TEST_F(BackendPath, RectangleFillsAreCrispInEitherCornerOrderAndKeepTheSmoothing) {
  Make(20, 4, false);
  ASSERT_EQ(be->Graphics()->GetSmoothingMode(), gdip::SmoothingModeAntiAlias);
  be->FillRectangle(vxtest::kRedByte, TRectF{12.4f, 4, 3.6f, 0});  // right < left, bottom < top
  EXPECT_EQ(Row(1, 0, 20), "....########........");
  EXPECT_EQ(be->Graphics()->GetSmoothingMode(), gdip::SmoothingModeAntiAlias);
}

TEST_F(BackendPath, NoScaleFillUsesDevicePixelsAndRestoresTheStoredMatrix) {
  be->SetTransformationMatrix(2, 0, 0, 2, 0, 0);
  be->FillRectangleNoScale(vxtest::kRedByte, TRectF{0, 0, 4, 4});
  EXPECT_EQ(Row(0, 0, 10), "####......");
  be->SetScale(5, 5);  // not stored: the next NoScale operation brings the stored matrix back
  be->FillRectangleNoScale(vxtest::kBlueByte, TRectF{0, 10, 4, 14});
  be->FillRectangle(vxtest::kRedByte, TRectF{10, 0, 12, 2});
  EXPECT_EQ(Row(0, 0, 30), "####................####......");
  EXPECT_EQ(Row(11, 0, 6, vxtest::kBlue), "####..");
}

TEST_F(BackendPath, PolygonsFillEvenOddAndIgnoreTooFewPoints) {
  TPolygon p;
  p.Add({2, 2});
  p.Add({20, 2});
  be->FillPolygon(vxtest::kRedByte, p);  // two points enclose nothing
  EXPECT_EQ(PaintedInRow(2), 0);
  p.Add({20, 20});
  p.Add({2, 20});
  be->FillPolygon(vxtest::kRedByte, p);
  EXPECT_EQ(At(10, 10), kRed);
  EXPECT_EQ(At(30, 10), kNone);
  be->FillPolygon(vxtest::kRedByte, TPolygon{});
}

TEST_F(BackendPath, GivenPathsFillWithTheGivenBrush) {
  TGPGraphicsPath p;
  p.AddRectangle(TGPRectF(0, 0, 6, 6));
  gdip::SolidBrush blue{gdip::Color(vxtest::kBlue)};
  be->FillPath(blue, p);
  EXPECT_EQ(At(3, 3), vxtest::kBlue);
  be->FillPath(vxtest::kRedByte, p);
  EXPECT_EQ(At(3, 3), kRed);
  EXPECT_EQ(be->CurrentPath().GetPointCount(), 0);  // the current path is not involved
}

TEST_F(BackendPath, ShapesReplayIntoTheCurrentPathThroughTheirMatrix) {
  TGenericShape glyph;
  glyph.AddMoveToPath(0, 0);
  glyph.AddLineToPath(4, 0);
  glyph.AddLineToPath(4, 4);
  glyph.AddLineToPath(0, 4);
  glyph.ClosePath();
  be->DrawShape(glyph, MakeMatrix(2, 0, 0, 2, 10, 20));
  ASSERT_EQ(be->CurrentPath().GetPointCount(), 4);
  EXPECT_EQ(Pt(0).X, 10);
  EXPECT_EQ(Pt(2).Y, 28);
  be->SetFillColor(vxtest::kRedByte);
  be->FillPath();
  EXPECT_EQ(Column(12, 18, 30), "..########..");
}
