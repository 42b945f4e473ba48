// Clip chains of any depth: released without recursion, folded into one node on raster targets
// with the same pixels as the chain itself.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/gdiplus/ClipCollapse.h"
#include "platform/gdiplus/GdiPlus.h"
#include "tests/platform/GdipProbe.h"
#include "tests/platform/GdipSession.h"

using namespace vx::gdip;
using vxtest::kRed;
using vxtest::Probe;

namespace {

using ClipChain = vxtest::GdipCanvasTest;

TEST(ClipChainRelease, ChainsOfAnyLengthAreReleasedWithoutRecursion) {
  ClipList list;
  for (int i = 0; i < 300000; ++i) {
    auto node = std::make_shared<ClipNode>();
    node->depth = list ? list->depth + 1 : 1;
    node->next = std::move(list);
    list = std::move(node);
  }
  // A part held elsewhere outlives the release of the rest.
  ClipList middle = list;
  for (int i = 0; i < 150000; ++i) middle = middle->next;
  list.reset();
  EXPECT_EQ(middle->depth, 150000u);
  middle.reset();
}

GraphicsPath Polygon(const std::vector<PointF>& pts, FillMode mode = FillModeAlternate) {
  GraphicsPath p(mode);
  p.AddPolygon(pts.data(), int32_t(pts.size()));
  return p;
}

// Triangles turning about the centre of a 64 x 64 canvas, and sometimes a five-pointed star
// (even-odd: its core is outside) or a ring of two squares: convex and other paths mixed.
std::vector<GraphicsPath> Clips(int count, bool convexOnly) {
  std::vector<GraphicsPath> out;
  for (int i = 0; i < count; ++i) {
    const double a = i * 0.37;
    if (!convexOnly && i % 7 == 3) {
      std::vector<PointF> star;
      for (int k = 0; k < 5; ++k) {
        const double t = a + k * 4 * std::numbers::pi / 5;
        star.emplace_back(float(32 + 30 * std::cos(t)), float(32 + 30 * std::sin(t)));
      }
      out.push_back(Polygon(star));
    } else if (!convexOnly && i % 11 == 5) {
      GraphicsPath ring(FillModeAlternate);
      ring.AddRectangle(RectF(2, 2, 60, 60));
      ring.AddRectangle(RectF(28, 28, 6, 6));
      out.push_back(ring);
    } else {
      std::vector<PointF> tri;
      for (int k = 0; k < 3; ++k) {
        const double t = a + k * 2 * std::numbers::pi / 3;
        tri.emplace_back(float(32 + 40 * std::cos(t)), float(32 + 40 * std::sin(t)));
      }
      out.push_back(Polygon(tri));
    }
  }
  return out;
}

TEST_F(ClipChain, DeepChainsFoldAndKeepTheirPixels) {
  for (bool convexOnly : {true, false}) {
    SCOPED_TRACE(convexOnly ? "convex" : "mixed");
    const std::vector<GraphicsPath> clips = Clips(60, convexOnly);
    Make(64, 64);
    for (const GraphicsPath& c : clips) ASSERT_EQ(g->SetClip(&c, CombineModeIntersect), Ok);
    Region r;
    ASSERT_EQ(g->GetClip(&r), Ok);
    ASSERT_NE(r.List(), nullptr);
    EXPECT_LE(r.List()->depth, kMaxClipDepth);
    SolidBrush red{Color(kRed)};
    ASSERT_EQ(g->FillRectangle(&red, 0, 0, 64, 64), Ok);
    // What the paths themselves cover at the pixel centres; edges may round either way.
    std::vector<DevicePath> paths(clips.size());
    for (size_t i = 0; i < clips.size(); ++i) ASSERT_EQ(ToDevicePath(clips[i], Affine::Identity(), 0, &paths[i]), Ok);
    int inside = 0, wrong = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        bool covered = true;
        for (const DevicePath& p : paths) covered = covered && p.Contains(x + 0.5, y + 0.5);
        inside += covered;
        wrong += covered != (Probe(*bmp, x, y) == kRed);
      }
    }
    EXPECT_GT(inside, 100);
    EXPECT_LE(wrong, inside / 20) << inside;
  }
}

TEST_F(ClipChain, ConvexClipsFoldOnARecordingToo) {
  // No pixels to fold into: convex paths meet exactly; a star (not convex) stays as it is.
  Metafile mf(nullptr, RectF(0, 0, 64, 64), MetafileFrameUnitPixel);
  auto rec = Graphics::FromImage(&mf);
  ASSERT_NE(rec, nullptr);
  // Triangles in five turns, shrinking a little each time: their intersection keeps few corners.
  std::vector<GraphicsPath> convex;
  for (int i = 0; i < 5000; ++i) {
    std::vector<PointF> tri;
    for (int k = 0; k < 3; ++k) {
      const double t = (i % 5) * 0.2 + k * 2 * std::numbers::pi / 3, radius = 40 - i * 0.001;
      tri.emplace_back(float(32 + radius * std::cos(t)), float(32 + radius * std::sin(t)));
    }
    convex.push_back(Polygon(tri));
  }
  const std::vector<GraphicsPath> mixed = Clips(14, false);
  for (const GraphicsPath& c : convex) ASSERT_EQ(rec->SetClip(&c, CombineModeIntersect), Ok);
  Region r;
  ASSERT_EQ(rec->GetClip(&r), Ok);
  ASSERT_NE(r.List(), nullptr);
  EXPECT_LE(r.List()->depth, kMaxClipDepth + 1);
  EXPECT_TRUE(r.IsVisible(PointF(32, 32)));
  EXPECT_FALSE(r.IsVisible(PointF(2, 2)));
  for (const GraphicsPath& c : mixed) ASSERT_EQ(rec->SetClip(&c, CombineModeIntersect), Ok);
  ASSERT_EQ(rec->GetClip(&r), Ok);
  EXPECT_GE(r.List()->depth, 3u);  // the star and the ring are kept
}

TEST_F(ClipChain, FoldedClipIsHandedBackWhole) {
  // A snapshot of a folded clip restores exactly that clip, and further clips fold again.
  Make(64, 64);
  const std::vector<GraphicsPath> clips = Clips(40, false);
  for (size_t i = 0; i < 20; ++i) g->SetClip(&clips[i], CombineModeIntersect);
  Region saved;
  g->GetClip(&saved);
  for (size_t i = 20; i < 40; ++i) g->SetClip(&clips[i], CombineModeIntersect);
  ASSERT_EQ(g->SetClip(&saved, CombineModeReplace), Ok);
  Region now;
  g->GetClip(&now);
  EXPECT_EQ(now.List(), saved.List());
  // Everything clipped away: an empty result stays empty.
  const GraphicsPath far = Polygon({PointF(100, 100), PointF(120, 100), PointF(110, 120)});
  for (int i = 0; i < 20; ++i) g->SetClip(&clips[size_t(i)], CombineModeIntersect), g->SetClip(&far, CombineModeIntersect);
  EXPECT_TRUE(g->IsClipEmpty());
}

}  // namespace
