#include <gtest/gtest.h>

#include <vector>

#include "tests/render/BackendFixture.h"

using namespace vx;
using namespace vxtest;

namespace {

class BackendClip : public vxtest::BackendTest {};

}  // namespace

TEST_F(BackendClip, PageClipCoversThePageAtTheOffset) {
  be->SetPageSize(20, 10);
  be->INITInitialClipRegion(5, 5);
  EXPECT_EQ(be->CurrentPath().GetPointCount(), 0);
  FillAll();
  EXPECT_EQ(Row(8, 0, 30), ".....####################.....");
  EXPECT_EQ(Column(10, 0, 20), ".....##########.....");
  TRectF r;
  ASSERT_TRUE(be->GetCurrentClipRect(r));
  EXPECT_EQ(r.Left, 5);
  EXPECT_EQ(r.Top, 5);
  EXPECT_EQ(r.Right, 25);
  EXPECT_EQ(r.Bottom, 15);
}

TEST_F(BackendClip, DeferredClipTakesEffectWhenThePathEndsAndOnlyOnce) {
  // "W S": the stroke still paints with the clip in force before the W, outside the path too.
  RectPath(10, 10, 20, 20);
  be->SetClippingPath(gdip::FillModeWinding);
  be->SetStrokeColor(vxtest::kBlueByte);
  be->SetLineWidth(4);
  be->StrokePath(1, 1);
  EXPECT_EQ(At(8, 15), vxtest::kBlue);
  be->ResetPath();
  EXPECT_EQ(be->CurrentPath().GetFillMode(), gdip::FillModeAlternate);

  // The next end of a path does not clip again.
  RectPath(0, 0, 12, 12);
  be->ResetPath();
  FillAll();
  EXPECT_EQ(At(15, 15), kRed);
  EXPECT_EQ(At(11, 11), kRed);
  EXPECT_EQ(At(8, 15), vxtest::kBlue);
  EXPECT_EQ(At(25, 15), kNone);
}

TEST_F(BackendClip, ClipRuleOfThePendingClip) {
  // Two nested squares running the same way: even-odd leaves a hole, winding does not.
  for (gdip::FillMode rule : {gdip::FillModeAlternate, gdip::FillModeWinding}) {
    Make(40, 40);
    RectPath(5, 5, 35, 35);
    RectPath(15, 15, 25, 25);
    be->SetClippingPath(rule);
    be->ResetPath();
    FillAll();
    EXPECT_EQ(At(20, 20), rule == gdip::FillModeWinding ? kRed : kNone) << rule;
    EXPECT_EQ(At(10, 10), kRed) << rule;
  }
}

TEST_F(BackendClip, SnapshotRestoresTheClipExactly) {
  be->SetPageSize(60, 60);
  be->INITInitialClipRegion(2, 2);
  std::shared_ptr<const TGPRegion> saved = be->GetCurrentClipRegion();  // q
  TRectF inner{20, 20, 30, 30};
  be->SetClippingRegion(inner, gdip::CombineModeIntersect);
  FillAll(vxtest::kBlueByte);
  EXPECT_EQ(Row(25, 0, 40, vxtest::kBlue), "....................##########..........");
  be->SetClippingRegion(*saved, gdip::CombineModeReplace);  // Q
  FillAll();
  EXPECT_EQ(PaintedInRow(25), 60);
  EXPECT_EQ(At(1, 1), kNone);
  EXPECT_EQ(At(62, 62), kNone);
}

TEST_F(BackendClip, SnapshotsAreSharedAndDoNotPileUp) {
  std::shared_ptr<const TGPRegion> a = be->GetCurrentClipRegion();
  std::shared_ptr<const TGPRegion> b = be->GetCurrentClipRegion();
  EXPECT_EQ(a, b);  // nothing changed: the same snapshot
  EXPECT_TRUE(be->IsInfiniteRegion(*a));

  // Many q / clip / Q rounds: every snapshot but the last is held only by its taker.
  std::vector<std::shared_ptr<const TGPRegion>> taken;
  for (int i = 0; i < 1000; ++i) {
    std::shared_ptr<const TGPRegion> saved = be->GetCurrentClipRegion();
    be->SetClippingRegion(TRectF{float(i % 50), 0, 60, 60}, gdip::CombineModeIntersect);
    taken.push_back(be->GetCurrentClipRegion());
    be->SetClippingRegion(*saved, gdip::CombineModeReplace);
  }
  EXPECT_EQ(taken.front().use_count(), 1);
  EXPECT_EQ(a.use_count(), 2);  // a and b: the back end keeps at most its latest snapshot
  EXPECT_TRUE(be->IsInfiniteRegion(*be->GetCurrentClipRegion()));
}

TEST_F(BackendClip, SnapshotFollowsTheWorldTransform) {
  be->SetClippingRegion(TRectF{0, 0, 10, 10}, gdip::CombineModeReplace);
  std::shared_ptr<const TGPRegion> a = be->GetCurrentClipRegion();
  be->SetTransformationMatrix(2, 0, 0, 2, 0, 0);
  std::shared_ptr<const TGPRegion> b = be->GetCurrentClipRegion();
  EXPECT_NE(a, b);  // the clip reads in other world units now
  TRectF r;
  ASSERT_TRUE(be->GetCurrentClipRect(r));
  EXPECT_EQ(r.Right, 5);
  EXPECT_EQ(be->GetRegionBounds(*b).Width, 5);
}

TEST_F(BackendClip, ClipRectIsFalseWithoutAClipAndLeavesTheRectangle) {
  TRectF r{1, 2, 3, 4};
  EXPECT_FALSE(be->GetCurrentClipRect(r));
  EXPECT_EQ(r.Left, 1);
  EXPECT_EQ(r.Bottom, 4);
}

TEST_F(BackendClip, VisibilityTests) {
  be->SetClippingRegion(TRectF{10, 10, 20, 20}, gdip::CombineModeReplace);
  EXPECT_TRUE(be->PointInClip(TGPPointF(15, 15)));
  EXPECT_FALSE(be->PointInClip(TGPPointF(25, 15)));
  EXPECT_TRUE(be->RectInClip(TGPRect(18, 18, 10, 10)));
  EXPECT_FALSE(be->RectInClip(TGPRect(30, 30, 5, 5)));
  std::shared_ptr<const TGPRegion> clip = be->GetCurrentClipRegion();
  EXPECT_FALSE(be->IsInfiniteRegion(*clip));
  TGPRect b = be->GetRegionBounds(*clip);
  EXPECT_EQ(b.X, 10);
  EXPECT_EQ(b.Width, 10);
}
