#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "platform/gdiplus/GdiPlus.h"
#include "tests/platform/GdipProbe.h"
#include "tests/platform/GdipSession.h"

using namespace vx::gdip;
using vxtest::ColumnPicture;
using vxtest::kBlack;
using vxtest::kBlue;
using vxtest::kNone;
using vxtest::kRed;
using vxtest::Probe;
using vxtest::RowPicture;

namespace {

using GdipDraw = vxtest::GdipCanvasTest;

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

}  // namespace

TEST_F(GdipDraw, FilledRectangleLandsOnTheExpectedPixels) {
  Make(20, 20);
  SolidBrush red{Color(kRed)};
  ASSERT_EQ(g->FillRectangle(&red, 5, 5, 10, 10), Ok);
  EXPECT_EQ(RowPicture(*bmp, 10, 0, 20, kRed), ".....##########.....");
  EXPECT_EQ(ColumnPicture(*bmp, 5, 0, 20, kRed), ".....##########.....");
  EXPECT_EQ(Probe(*bmp, 4, 4), kNone);

  // Fractional edges: pixel centres at +0.5 in the half mode, at whole numbers otherwise.
  Make(10, 1);
  ASSERT_EQ(g->FillRectangle(&red, 2.4f, 0, 3.2f, 1), Ok);
  EXPECT_EQ(RowPicture(*bmp, 0, 0, 10, kRed), "..####....");
  Make(10, 1);
  g->SetPixelOffsetMode(PixelOffsetModeNone);
  ASSERT_EQ(g->FillRectangle(&red, 2.4f, -0.5f, 3.2f, 1), Ok);
  EXPECT_EQ(RowPicture(*bmp, 0, 0, 10, kRed), "...###....");
}

TEST_F(GdipDraw, FillRectangleUnderTheWorldTransformAndOnOtherFormats) {
  for (PixelFormat f : {PixelFormat32bppPARGB, PixelFormat32bppARGB, PixelFormat24bppRGB}) {
    SCOPED_TRACE(f);
    Make(20, 20, f);
    ASSERT_EQ(g->ScaleTransform(2, 2), Ok);
    ASSERT_EQ(g->TranslateTransform(1, 0), Ok);  // prepended: in world units
    SolidBrush red{Color(kRed)};
    ASSERT_EQ(g->FillRectangle(&red, 1, 1, 3, 2), Ok);  // device x 4..10, y 2..6
    EXPECT_EQ(RowPicture(*bmp, 3, 0, 14, kRed), "....######....");
    EXPECT_EQ(ColumnPicture(*bmp, 5, 0, 8, kRed), "..####..");
  }
}

TEST_F(GdipDraw, WindingAndAlternateFillsOfASelfIntersectingStar) {
  GraphicsPath star;
  PointF pts[5];
  for (int k = 0; k < 5; ++k) {
    double a = (-90.0 + 144.0 * k) * std::numbers::pi / 180.0;
    pts[k] = PointF(float(50 + 40 * std::cos(a)), float(50 + 40 * std::sin(a)));
  }
  star.AddPolygon(pts, 5);
  SolidBrush red{Color(kRed)};

  Make(100, 100);
  star.SetFillMode(FillModeAlternate);
  ASSERT_EQ(g->FillPath(&red, &star), Ok);
  EXPECT_EQ(Probe(*bmp, 50, 50), kNone);  // the pentagon in the middle is wound twice
  EXPECT_EQ(Probe(*bmp, 50, 20), kRed);   // a point of the star

  Make(100, 100);
  star.SetFillMode(FillModeWinding);
  ASSERT_EQ(g->FillPath(&red, &star), Ok);
  EXPECT_EQ(Probe(*bmp, 50, 50), kRed);
  EXPECT_EQ(Probe(*bmp, 50, 20), kRed);
  EXPECT_EQ(Probe(*bmp, 5, 5), kNone);

  // FillPolygon takes its own fill mode.
  Make(100, 100);
  ASSERT_EQ(g->FillPolygon(&red, pts, 5, FillModeWinding), Ok);
  EXPECT_EQ(Probe(*bmp, 50, 50), kRed);
  Make(100, 100);
  ASSERT_EQ(g->FillPolygon(&red, pts, 5), Ok);
  EXPECT_EQ(Probe(*bmp, 50, 50), kNone);
  EXPECT_EQ(g->FillPolygon(&red, pts, 2), Ok);  // encloses nothing
  EXPECT_EQ(g->FillPolygon(&red, pts, 0), InvalidParameter);
}

TEST_F(GdipDraw, WidthZeroStrokeIsOneDevicePixelWide) {
  for (SmoothingMode sm : {SmoothingModeNone, SmoothingModeAntiAlias}) {
    SCOPED_TRACE(sm);
    Make(20, 20);
    g->SetSmoothingMode(sm);
    ASSERT_EQ(g->ScaleTransform(5, 5), Ok);
    GraphicsPath line;
    line.AddLine(0.4f, 2.1f, 3.6f, 2.1f);  // device y 10.5, x 2..18
    Pen hair(Color(kBlack), 0);
    ASSERT_EQ(g->DrawPath(&hair, &line), Ok);
    EXPECT_EQ(ColumnPicture(*bmp, 10, 7, 14, kBlack), "...#...");
    EXPECT_EQ(RowPicture(*bmp, 10, 0, 20, kBlack), "..################..");
  }
  // A pen of width 1 under the same transform is five pixels thick.
  Make(20, 20);
  g->ScaleTransform(5, 5);
  GraphicsPath line;
  line.AddLine(0.4f, 2.1f, 3.6f, 2.1f);
  Pen one(Color(kBlack), 1);
  ASSERT_EQ(g->DrawPath(&one, &line), Ok);
  EXPECT_EQ(ColumnPicture(*bmp, 10, 6, 15, kBlack), "..#####..");
}

TEST_F(GdipDraw, DashesCountInPenWidths) {
  GraphicsPath line;
  line.AddLine(0, 2, 50, 2);
  const float dash[2] = {3, 3};
  struct Case {
    float offset;
    std::string row;
  } cases[] = {
      {0, Repeat("######......", 4) + "##"},
      {1, "####......" + Repeat("######......", 3) + "####"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    Make(50, 5);
    Pen pen(Color(kBlack), 2);
    ASSERT_EQ(pen.SetDashPattern(dash, 2), Ok);
    ASSERT_EQ(pen.SetDashOffset(c.offset), Ok);
    ASSERT_EQ(g->DrawPath(&pen, &line), Ok);
    EXPECT_EQ(RowPicture(*bmp, 2, 0, 50, kBlack), c.row);
    EXPECT_EQ(RowPicture(*bmp, 1, 0, 50, kBlack), c.row);
    EXPECT_EQ(RowPicture(*bmp, 3, 0, 50, kBlack), std::string(50, '.'));
  }
  // A hairline's dashes count in device pixels.
  Make(50, 5);
  Pen hair(Color(kBlack), 0);
  hair.SetDashPattern(dash, 2);
  GraphicsPath mid;
  mid.AddLine(0, 2.5f, 12, 2.5f);
  ASSERT_EQ(g->DrawPath(&hair, &mid), Ok);
  EXPECT_EQ(RowPicture(*bmp, 2, 0, 14, kBlack), "###...###.....");
}

TEST_F(GdipDraw, PenTransformIsPrependedToTheWorld) {
  GraphicsPath line;
  line.AddLine(2, 10, 18, 10);
  Make(20, 20);
  Pen pen(Color(kBlack), 2);
  ASSERT_EQ(pen.ScaleTransform(1, 3), Ok);
  ASSERT_EQ(g->DrawPath(&pen, &line), Ok);
  EXPECT_EQ(ColumnPicture(*bmp, 10, 5, 15, kBlack), "..######..");  // 2 * 3 pixels

  // The world's x scale does not thicken a horizontal line; its y scale does.
  Make(40, 40);
  g->ScaleTransform(2, 1);
  ASSERT_EQ(g->DrawPath(&pen, &line), Ok);
  EXPECT_EQ(ColumnPicture(*bmp, 20, 5, 15, kBlack), "..######..");
  EXPECT_EQ(pen.ScaleTransform(0, 1), InvalidParameter);
}

TEST_F(GdipDraw, CapsAndJoinsReachTheStroke) {
  GraphicsPath line;
  line.AddLine(5, 10, 15, 10);
  for (auto [cap, row] : {std::pair{LineCapFlat, ".....##########....."},
                          std::pair{LineCapSquare, "...##############..."}}) {
    Make(20, 20);
    Pen pen(Color(kBlack), 4);
    pen.SetLineCap(cap, cap, DashCapFlat);
    ASSERT_EQ(g->DrawPath(&pen, &line), Ok);
    EXPECT_EQ(RowPicture(*bmp, 10, 0, 20, kBlack), row) << cap;
  }
  // A mitred corner reaches the outer corner, a bevelled one does not.
  GraphicsPath corner;
  corner.AddLine(4, 16, 4, 4);
  corner.AddLine(4, 4, 16, 4);
  for (auto [join, expected] : {std::pair{LineJoinMiter, kBlack}, std::pair{LineJoinBevel, kNone}}) {
    Make(20, 20);
    Pen pen(Color(kBlack), 4);
    pen.SetLineJoin(join);
    ASSERT_EQ(g->DrawPath(&pen, &corner), Ok);
    EXPECT_EQ(Probe(*bmp, 2, 2), expected) << join;
    EXPECT_EQ(Probe(*bmp, 5, 5), kBlack);
  }
}

TEST_F(GdipDraw, ClipSnapshotTakenChangedAndRestoredWithReplace) {
  Make(20, 20);
  SolidBrush red{Color(kRed)}, blue{Color(kBlue)};
  ASSERT_EQ(g->SetClip(RectF(2, 2, 10, 10)), Ok);
  Region snapshot;
  ASSERT_EQ(g->GetClip(&snapshot), Ok);
  ASSERT_EQ(g->SetClip(RectF(6, 6, 10, 10), CombineModeIntersect), Ok);
  ASSERT_EQ(g->FillRectangle(&red, 0, 0, 20, 20), Ok);
  EXPECT_EQ(Probe(*bmp, 3, 3), kNone);
  EXPECT_EQ(Probe(*bmp, 8, 8), kRed);
  EXPECT_EQ(Probe(*bmp, 11, 11), kRed);
  EXPECT_EQ(Probe(*bmp, 12, 12), kNone);

  ASSERT_EQ(g->SetClip(&snapshot, CombineModeReplace), Ok);
  ASSERT_EQ(g->FillRectangle(&blue, 0, 0, 20, 20), Ok);
  EXPECT_EQ(RowPicture(*bmp, 3, 0, 20, kBlue), "..##########........");
  EXPECT_EQ(Probe(*bmp, 8, 8), kBlue);
  // The snapshot is unaffected by later changes of the clip.
  g->ResetClip();
  EXPECT_FALSE(snapshot.IsInfinite(g.get()));
  Rect bounds;
  ASSERT_EQ(snapshot.GetBounds(&bounds, g.get()), Ok);
  EXPECT_EQ(bounds.X, 2);
  EXPECT_EQ(bounds.Width, 10);
}

TEST_F(GdipDraw, ClipRegionsLiveInWorldCoordinates) {
  Make(20, 20);
  g->ScaleTransform(2, 2);
  g->SetClip(RectF(1, 1, 3, 3));  // device 2..8
  Region snapshot;
  g->GetClip(&snapshot);
  RectF wb;
  ASSERT_EQ(g->GetClipBounds(&wb), Ok);
  EXPECT_FLOAT_EQ(wb.X, 1);
  EXPECT_FLOAT_EQ(wb.Width, 3);

  g->ResetTransform();
  g->SetClip(&snapshot);  // mapped by the world transform in force now: device 1..4
  SolidBrush red{Color(kRed)};
  g->FillRectangle(&red, 0, 0, 20, 20);
  EXPECT_EQ(RowPicture(*bmp, 2, 0, 10, kRed), ".###......");
}

TEST_F(GdipDraw, IntersectedClipOfPathsAndVisibilityQueries) {
  Make(40, 40);
  GraphicsPath circle;
  circle.AddEllipse(0, 0, 40, 40);
  EXPECT_TRUE(g->IsVisible(PointF(1, 1)));
  ASSERT_EQ(g->SetClip(&circle), Ok);
  ASSERT_EQ(g->SetClip(RectF(20, 0, 20, 40), CombineModeIntersect), Ok);
  SolidBrush red{Color(kRed)};
  ASSERT_EQ(g->FillRectangle(&red, 0, 0, 40, 40), Ok);
  EXPECT_EQ(Probe(*bmp, 30, 20), kRed);   // in both
  EXPECT_EQ(Probe(*bmp, 10, 20), kNone);  // in the circle only
  EXPECT_EQ(Probe(*bmp, 38, 2), kNone);   // in the rectangle only

  EXPECT_TRUE(g->IsVisible(PointF(30, 20)));
  EXPECT_FALSE(g->IsVisible(PointF(10, 20)));
  EXPECT_FALSE(g->IsVisible(PointF(38.5f, 1.5f)));
  EXPECT_FALSE(g->IsVisible(PointF(50, 20)));  // off the bitmap
  EXPECT_TRUE(g->IsVisible(RectF(15, 15, 10, 10)));
  EXPECT_FALSE(g->IsVisible(RectF(0, 0, 10, 10)));
  RectF b;
  ASSERT_EQ(g->GetClipBounds(&b), Ok);
  EXPECT_FLOAT_EQ(b.X, 20);
  EXPECT_FLOAT_EQ(b.GetRight(), 40);

  // Union and the other combinations are not supported.
  Region r;
  EXPECT_EQ(g->SetClip(&r, CombineModeUnion), NotImplemented);
  EXPECT_EQ(r.Union(&r), NotImplemented);
  EXPECT_FALSE(g->IsVisible(PointF(10, 20)));
}

TEST_F(GdipDraw, ClearPaintsTheClippedAreaRegardlessOfTheTransform) {
  Make(10, 10);
  g->ScaleTransform(3, 3);
  g->Clear(Color(kBlue));
  EXPECT_EQ(Probe(*bmp, 9, 9), kBlue);
  g->SetClip(RectF(0, 0, 1, 1));  // device 0..3
  g->Clear(Color(0x80FF0000));    // Clear replaces, it does not blend
  EXPECT_EQ(Probe(*bmp, 2, 2), 0x80FF0000u);
  EXPECT_EQ(Probe(*bmp, 3, 3), kBlue);
}

TEST_F(GdipDraw, CompositingModeSourceCopyReplacesPixels) {
  Make(4, 4);
  g->Clear(Color(kBlue));
  SolidBrush half(Color(128, 255, 0, 0));
  g->FillRectangle(&half, 0, 0, 2, 4);
  g->SetCompositingMode(CompositingModeSourceCopy);
  g->FillRectangle(&half, 2, 0, 2, 4);
  EXPECT_TRUE(vxtest::Near(Probe(*bmp, 0, 0), 0xFF80007F, 1));  // blended over blue
  EXPECT_TRUE(vxtest::Near(Probe(*bmp, 3, 0), 0x80FF0000, 1));  // copied
}

TEST_F(GdipDraw, TransformPointsBothWaysAndTransformComposition) {
  Make(10, 10);
  ASSERT_EQ(g->TranslateTransform(10, 20), Ok);
  ASSERT_EQ(g->ScaleTransform(2, 3), Ok);                      // prepended: scale, then translate
  ASSERT_EQ(g->RotateTransform(90, MatrixOrderAppend), Ok);    // then a quarter turn
  PointF p[2] = {PointF(1, 1), PointF(0, 0)};
  ASSERT_EQ(g->TransformPoints(CoordinateSpaceDevice, CoordinateSpaceWorld, p, 2), Ok);
  // (1,1) -> (2,3) -> (12,23) -> rotated (x,y) -> (-y,x) = (-23,12)
  EXPECT_FLOAT_EQ(p[0].X, -23);
  EXPECT_FLOAT_EQ(p[0].Y, 12);
  EXPECT_FLOAT_EQ(p[1].X, -20);
  EXPECT_FLOAT_EQ(p[1].Y, 10);
  ASSERT_EQ(g->TransformPoints(CoordinateSpaceWorld, CoordinateSpaceDevice, p, 2), Ok);
  EXPECT_NEAR(p[0].X, 1, 1e-5);
  EXPECT_NEAR(p[0].Y, 1, 1e-5);
  Point ip(-23, 12);
  ASSERT_EQ(g->TransformPoints(CoordinateSpaceWorld, CoordinateSpacePage, &ip, 1), Ok);
  EXPECT_EQ(ip.X, 1);
  EXPECT_EQ(ip.Y, 1);

  Matrix m;
  ASSERT_EQ(g->GetTransform(&m), Ok);
  float e[6];
  m.GetElements(e);
  EXPECT_FLOAT_EQ(e[0], 0);
  EXPECT_FLOAT_EQ(e[1], 2);
  EXPECT_FLOAT_EQ(e[2], -3);
  EXPECT_FLOAT_EQ(e[3], 0);
  EXPECT_FLOAT_EQ(e[4], -20);
  EXPECT_FLOAT_EQ(e[5], 10);
}

TEST_F(GdipDraw, InvalidInputReturnsStatusesAndLeavesTheGraphicsUsable) {
  Make(10, 10);
  SolidBrush red{Color(kRed)}, blue{Color(kBlue)};
  Matrix before(2, 0, 0, 2, 0, 0);
  ASSERT_EQ(g->SetTransform(&before), Ok);

  Matrix zero(0, 0, 0, 0, 0, 0), rankOne(1, 2, 2, 4, 0, 0), nan(NAN, 0, 0, 1, 0, 0);
  EXPECT_EQ(g->SetTransform(&zero), InvalidParameter);
  EXPECT_EQ(g->SetTransform(&rankOne), InvalidParameter);
  EXPECT_EQ(g->SetTransform(&nan), InvalidParameter);
  EXPECT_EQ(g->MultiplyTransform(&zero), InvalidParameter);
  EXPECT_EQ(g->ScaleTransform(0, 1), InvalidParameter);
  EXPECT_EQ(g->ScaleTransform(1e-7f, 1e-7f), InvalidParameter);
  EXPECT_EQ(g->RotateTransform(INFINITY), InvalidParameter);
  Matrix now;
  g->GetTransform(&now);
  EXPECT_TRUE(now.Equals(&before));

  Pen pen(Color(kBlack), 1);
  const float zeros[2] = {0, 0}, negative[2] = {-1, 2}, bad[1] = {NAN};
  EXPECT_EQ(pen.SetDashPattern(zeros, 2), InvalidParameter);
  EXPECT_EQ(pen.SetDashPattern(negative, 2), InvalidParameter);
  EXPECT_EQ(pen.SetDashPattern(bad, 1), InvalidParameter);
  EXPECT_EQ(pen.SetDashPattern(zeros, 0), InvalidParameter);
  EXPECT_EQ(pen.SetWidth(-1), InvalidParameter);
  EXPECT_EQ(pen.SetDashOffset(NAN), InvalidParameter);
  EXPECT_TRUE(pen.Dashes().empty());
  Pen negativePen(Color(kBlack), -2);
  EXPECT_EQ(negativePen.GetLastStatus(), InvalidParameter);

  GraphicsPath nanPath;
  nanPath.AddLine(0, 0, NAN, 3);
  EXPECT_EQ(g->FillPath(&red, &nanPath), InvalidParameter);
  EXPECT_EQ(g->DrawPath(&pen, &nanPath), InvalidParameter);
  EXPECT_EQ(g->SetClip(&nanPath), InvalidParameter);
  EXPECT_EQ(g->FillRectangle(&red, 0, 0, 0, 5), Ok);
  EXPECT_EQ(g->FillRectangle(&red, 5, 5, -3, -3), Ok);
  EXPECT_EQ(g->FillRectangle(&red, NAN, 0, 1, 1), InvalidParameter);
  EXPECT_EQ(g->FillPath(nullptr, &nanPath), InvalidParameter);
  EXPECT_EQ(g->DrawImage(nullptr, RectF(0, 0, 1, 1), 0, 0, 1, 1, UnitPixel), InvalidParameter);
  EXPECT_EQ(g->SetSmoothingMode(SmoothingMode(99)), InvalidParameter);
  EXPECT_EQ(g->SetPageUnit(UnitInch), NotImplemented);
  for (int x = 0; x < 10; ++x) ASSERT_EQ(Probe(*bmp, x, x), kNone);

  // Still drawing, under the transform of before.
  ASSERT_EQ(g->FillRectangle(&blue, 1, 1, 2, 2), Ok);
  EXPECT_EQ(RowPicture(*bmp, 3, 0, 10, kBlue), "..####....");
  ASSERT_EQ(g->DrawPath(&pen, &nanPath), InvalidParameter);
  GraphicsPath ok;
  ok.AddLine(0, 4, 5, 4);  // device y 8, width 2 -> rows 7 and 8
  ASSERT_EQ(g->DrawPath(&pen, &ok), Ok);
  EXPECT_EQ(ColumnPicture(*bmp, 5, 5, 10, kBlack), "..##.");
}

TEST_F(GdipDraw, TinyDashPeriodsDrawSolidInsteadOfWithoutEnd) {
  Make(20, 4);
  Pen pen(Color(kBlack), 2);
  const float tiny[2] = {1e-7f, 1e-7f};
  ASSERT_EQ(pen.SetDashPattern(tiny, 2), Ok);
  GraphicsPath line;
  line.AddLine(0, 2, 1e6f, 2);
  ASSERT_EQ(g->DrawPath(&pen, &line), Ok);
  EXPECT_EQ(RowPicture(*bmp, 2, 0, 20, kBlack), std::string(20, '#'));
}

TEST_F(GdipDraw, CoordinatesFarOutsideCairosRangeAreCutNotBent) {
  Make(20, 20);
  SolidBrush red{Color(kRed)};
  const PointF band[4] = {PointF(-1e9f, -1e9f), PointF(1e9f, -1e9f), PointF(1e9f, 10), PointF(-1e9f, 10)};
  ASSERT_EQ(g->FillPolygon(&red, band, 4), Ok);
  EXPECT_EQ(ColumnPicture(*bmp, 7, 0, 20, kRed), std::string(10, '#') + std::string(10, '.'));
  EXPECT_EQ(RowPicture(*bmp, 9, 0, 20, kRed), std::string(20, '#'));

  Make(20, 20);
  GraphicsPath diagonal;
  diagonal.AddLine(-1e8f, -1e8f, 1e8f, 1e8f);
  Pen hair(Color(kBlack), 0);
  ASSERT_EQ(g->DrawPath(&hair, &diagonal), Ok);
  for (int i = 2; i < 18; i += 5) {
    EXPECT_EQ(Probe(*bmp, i, i), kBlack) << i;
    EXPECT_EQ(Probe(*bmp, i, i + 2), kNone) << i;
  }

  Make(20, 20);
  GraphicsPath huge;
  huge.AddRectangle(RectF(-3e9f, 5, 6e9f, 3e9f));
  ASSERT_EQ(g->SetClip(&huge), Ok);
  ASSERT_EQ(g->FillRectangle(&red, 0, 0, 20, 20), Ok);
  EXPECT_EQ(ColumnPicture(*bmp, 3, 0, 10, kRed), ".....#####");
}

TEST_F(GdipDraw, ImpossibleTargetsFailWithStatuses) {
  Bitmap indexed(8, 8, PixelFormat8bppIndexed);
  Graphics onIndexed(&indexed);
  EXPECT_EQ(onIndexed.GetLastStatus(), InvalidParameter);
  EXPECT_FALSE(onIndexed.IsValid());
  SolidBrush red{Color(kRed)};
  EXPECT_EQ(onIndexed.FillRectangle(&red, 0, 0, 1, 1), InvalidParameter);

  Bitmap huge(100000, 100000, PixelFormat32bppPARGB);
  EXPECT_EQ(huge.GetLastStatus(), OutOfMemory);
  Status st = Ok;
  EXPECT_EQ(Graphics::FromImage(&huge, &st), nullptr);
  EXPECT_EQ(st, InvalidParameter);

  Bitmap wide(kMaxTargetSide + 1, 1, PixelFormat32bppPARGB);  // a real bitmap, but too wide to draw on
  ASSERT_EQ(wide.GetLastStatus(), Ok);
  EXPECT_EQ(Graphics::FromImage(&wide, &st), nullptr);
  EXPECT_EQ(st, OutOfMemory);
}

TEST_F(GdipDraw, StrokesWiderThanTheTargetCoverIt) {
  // Widths far beyond the target, from a path on it and from one far off it.
  const struct {
    float width;
    float y;  // of a horizontal line
  } cases[] = {{5e5f, 10}, {2e6f, 10}, {3e4f, -10000}, {1e7f, 1e6f}};
  for (const auto& c : cases) {
    Make(20, 20);
    Pen wide(Color(kBlack), c.width);
    GraphicsPath line;
    line.AddLine(5, c.y, 15, c.y);
    ASSERT_EQ(g->DrawPath(&wide, &line), Ok);
    for (int y : {0, 19})
      for (int x : {5, 14}) EXPECT_EQ(Probe(*bmp, x, y), kBlack) << c.width << " at " << c.y;
    EXPECT_EQ(Probe(*bmp, 1, 10), kNone) << c.width;  // butt caps
  }
}

TEST_F(GdipDraw, TargetsBeyondCairosLimitAreDrawnInTiles) {
  // Wider or taller than one cairo surface can be: fills, strokes, clips and clears reach every
  // tile and meet at the seams without a gap.
  const struct {
    int w, h;
    PixelFormat f;
  } cases[] = {{40000, 4, PixelFormat32bppPARGB}, {40000, 4, PixelFormat24bppRGB}, {4, 70000, PixelFormat32bppARGB}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    Make(c.w, c.h, c.f);
    const bool wide = c.w > c.h;
    const int n = wide ? c.w : c.h;
    auto at = [&](int i, int j) { return wide ? Probe(*bmp, i, j) : Probe(*bmp, j, i); };
    ASSERT_EQ(g->Clear(Color(kBlue)), Ok);
    // A clip over most of the long side, a fill through it and a stroke along it.
    const RectF clip = wide ? RectF(10, 0, float(n - 20), 4) : RectF(0, 10, 4, float(n - 20));
    ASSERT_EQ(g->SetClip(clip, CombineModeReplace), Ok);
    SolidBrush red{Color(kRed)};
    ASSERT_EQ(g->FillRectangle(&red, wide ? RectF(0, 0, float(n), 2) : RectF(0, 0, 2, float(n))), Ok);
    Pen black(Color(kBlack), 1);
    GraphicsPath line;
    if (wide)
      line.AddLine(0, 3.5f, float(n), 3.5f);
    else
      line.AddLine(3.5f, 0, 3.5f, float(n));
    ASSERT_EQ(g->DrawPath(&black, &line), Ok);
    for (int i : {5, 10, 32766, 32767, n - 11, n - 5}) {
      const bool inside = i >= 10 && i < n - 10;
      EXPECT_EQ(at(i, 0), inside ? kRed : kBlue) << i;
      EXPECT_EQ(at(i, 3), inside ? kBlack : kBlue) << i;
      EXPECT_EQ(at(i, 2), kBlue) << i;
    }
  }
}

TEST(GdipDrawNotStarted, GraphicsPensAndBrushesNeedAStartup) {
  ASSERT_FALSE(IsGdiplusStarted());
  Graphics g(static_cast<Image*>(nullptr));
  EXPECT_EQ(g.GetLastStatus(), GdiplusNotInitialized);
  Pen pen(Color(kBlack), 1);
  EXPECT_EQ(pen.GetLastStatus(), GdiplusNotInitialized);
  SolidBrush brush{Color(kBlack)};
  EXPECT_EQ(brush.GetLastStatus(), GdiplusNotInitialized);
}

TEST_F(GdipDraw, GraphicsOutlivedByItsBitmapFailsCleanly) {
  Make(4, 4, PixelFormat24bppRGB);
  bmp.reset();
  SolidBrush red{Color(kRed)};
  EXPECT_EQ(g->FillRectangle(&red, 0, 0, 2, 2), InvalidParameter);
  g.reset();
}

TEST_F(GdipDraw, RepeatedRectangleClipsStayOneRectangle) {
  Make(20, 20);
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(g->SetClip(RectF(float(i % 5), 2, 20, 10), CombineModeIntersect), Ok);
  Region r;
  g->GetClip(&r);
  ASSERT_NE(r.List(), nullptr);
  EXPECT_EQ(r.List()->depth, 1u);
  GraphicsPath tri;
  const PointF pts[3] = {PointF(0, 0), PointF(40, 0), PointF(0, 40)};
  tri.AddPolygon(pts, 3);
  g->SetClip(&tri, CombineModeIntersect);
  g->SetClip(RectF(-5, -5, 100, 100), CombineModeIntersect);  // holds the whole clip: adds nothing
  g->GetClip(&r);
  EXPECT_EQ(r.List()->depth, 2u);
  SolidBrush red{Color(kRed)};
  g->FillRectangle(&red, 0, 0, 20, 20);
  EXPECT_EQ(ColumnPicture(*bmp, 6, 0, 20, kRed), "..##########........");
  EXPECT_EQ(RowPicture(*bmp, 5, 0, 20, kRed), "....################");
}

TEST_F(GdipDraw, AbsurdPenWidthsAndMiterLimitsStillCoverTheirArea) {
  Make(20, 20);
  Pen wide(Color(kBlack), 1e30f);
  wide.SetMiterLimit(1e30f);
  GraphicsPath corner;
  corner.AddLine(0, 10, 10, 10);
  corner.AddLine(10, 10, 0, 11);  // a very sharp corner
  ASSERT_EQ(g->DrawPath(&wide, &corner), Ok);
  for (int y = 0; y < 20; y += 6)
    for (int x = 0; x < 20; x += 6) EXPECT_EQ(Probe(*bmp, x, y), kBlack) << x << "," << y;
  // The graphics carries on as before.
  SolidBrush red{Color(kRed)};
  ASSERT_EQ(g->FillRectangle(&red, 0, 0, 2, 2), Ok);
  EXPECT_EQ(Probe(*bmp, 1, 1), kRed);
}
