#include <gtest/gtest.h>

#include <limits>

#include "tests/render/BackendFixture.h"

using namespace vx;
using namespace vxtest;

namespace {

class BackendTransform : public vxtest::BackendTest {
 protected:
  TGPPointF ToDevice(float x, float y) {
    TGPPointF p(x, y);
    be->TranslatePoint(p, true);
    return p;
  }
};

}  // namespace

TEST_F(BackendTransform, StoredValuesOutliveOtherTransformChanges) {
  be->SetTransformationMatrix(MakeMatrix(2, 0, 0, -2, 5, 100));
  EXPECT_EQ(ToDevice(1, 1).X, 7);
  EXPECT_EQ(ToDevice(1, 1).Y, 98);
  be->SetRotation(90);
  EXPECT_EQ(ToDevice(1, 0).Y, 1);
  be->SetScale(3, 4);
  EXPECT_EQ(ToDevice(1, 1).Y, 4);
  be->AddTransformationMatrix(MakeMatrix(1, 0, 0, 1, 10, 0), true);
  EXPECT_EQ(be->GetTransformationMatrix(), MakeMatrix(2, 0, 0, -2, 5, 100));
}

TEST_F(BackendTransform, PrependAndAppend) {
  const TPDFMatrix shift = MakeMatrix(1, 0, 0, 1, 10, 0);
  be->SetScale(2, 2);
  be->AddTransformationMatrix(shift, true);  // shift first, then the scale
  EXPECT_EQ(ToDevice(1, 0).X, 22);
  be->SetScale(2, 2);
  be->AddTransformationMatrix(shift, false);  // the scale first
  EXPECT_EQ(ToDevice(1, 0).X, 12);
}

TEST_F(BackendTransform, PointsBetweenWorldAndDevice) {
  be->SetTransformationMatrix(2, 0, 0, 2, 0.5f, 0);
  TGPPointF p(1.0f, 1.25f);  // device (2.5, 2.5): halves go to the even neighbour
  be->AdjustPoint(p);
  EXPECT_FLOAT_EQ(p.X, 0.75f);
  EXPECT_FLOAT_EQ(p.Y, 1.0f);
  TGPPointF q(7, 9);
  be->TranslatePoint(q, true);
  be->TranslatePoint(q, false);
  EXPECT_FLOAT_EQ(q.X, 7);
  EXPECT_FLOAT_EQ(q.Y, 9);
  TRectF r{1, 2, 3, 4};
  be->TransformRect(r);
  EXPECT_FLOAT_EQ(r.Left, 2.5f);
  EXPECT_FLOAT_EQ(r.Bottom, 8);
}

TEST_F(BackendTransform, TransformsThatCollapseDrawNothingAndThePageGoesOn) {
  const TPDFMatrix collapsing[] = {
      MakeMatrix(0, 0, 0, 0, 0, 0), MakeMatrix(1, 2, 2, 4, 0, 0),
      MakeMatrix(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1, 0, 0),
      MakeMatrix(1, 0, 0, std::numeric_limits<float>::infinity(), 0, 0)};
  for (const TPDFMatrix& m : collapsing) {
    Make(20, 20);
    be->SetTransformationMatrix(m);
    FillAll();
    be->SetStrokeColor(vxtest::kRedByte);
    be->SetLineWidth(2);
    RectPath(2, 2, 10, 10);
    be->StrokePath(1, 1);
    be->SetClippingPath(gdip::FillModeWinding);
    be->ResetPath();
    gdip::Bitmap img(2, 2, gdip::PixelFormat32bppARGB);
    EXPECT_EQ(be->DrawGpImage(0, 0, 10, 0, 0, 10, 255, &img, 2, 2, false, {}, {}, 0), TLumarexStatus::lxOK);
    EXPECT_EQ(PaintedInRow(5), 0);
    // A usable transform brings drawing back, with the clip of that collapsed path (nothing).
    be->SetTransformationMatrix(IdentityMatrix);
    FillAll();
    EXPECT_EQ(PaintedInRow(5), 0);
    be->SetClippingRegion(TGPRegion(), gdip::CombineModeReplace);  // infinite
    FillAll();
    EXPECT_EQ(At(5, 5), kRed);
  }
}

TEST_F(BackendTransform, CoordinatesCairoCannotTakeDoNotStopThePage) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  be->SetFillColor(vxtest::kBlueByte);
  RectPath(-1e30f, -1e30f, 1e30f, 1e30f);
  be->FillPath();
  be->ResetPath();
  EXPECT_EQ(At(30, 30), vxtest::kBlue);
  RectPath(0, 0, nan, 10);
  be->FillPath();
  be->SetStrokeColor(vxtest::kBlueByte);
  be->SetLineWidth(1e30f);
  be->StrokePath(1, 1);
  be->ResetPath();
  FillAll();
  EXPECT_EQ(At(30, 30), kRed);
}

TEST_F(BackendTransform, PageClipUnderACollapsedDeviceMatrixShowsNothing) {
  be->SetTransformationMatrix(MakeMatrix(0, 0, 0, 0, 0, 0));
  be->SetPageSize(20, 20);
  be->INITInitialClipRegion(0, 0);
  be->SetTransformationMatrix(IdentityMatrix);
  FillAll();
  EXPECT_EQ(PaintedInRow(5), 0);
}
