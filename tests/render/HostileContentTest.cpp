// Content that costs without bound when the walk is careless: saves of large state, deep and
// many clips. Memory is measured in a child process; the pictures must stay right.
#include <gtest/gtest.h>

#include <string>

#include "support/ChildPeak.h"
#include "tests/platform/GdipProbe.h"
#include "tests/render/RasterizerFixture.h"

using namespace vx;
using namespace vxtest;

namespace {

using HostileContent = RasterizerTest;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * size_t(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(HostileContent, SavesShareTheStateTheyCopy) {
  // Each case holds a large piece of state and then saves it 4,096 times: the saves share it.
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"open path of 100,000 points", "0 0 m " + Repeat("1 1 l ", 100000) + Repeat("q ", 4096) + Repeat("Q ", 4096)},
      {"path extended between saves", "0 0 m " + Repeat("1 1 l ", 100000) + Repeat("q 1 1 l ", 1000)},
      {"dash of 200,000 entries", "[" + Repeat("3 ", 200000) + "] 0 d " + Repeat("q ", 4096) + "0 0 m 90 90 l S"},
      {"rendering intent of 1 MB", "/" + std::string(1 << 20, 'A') + " ri " + Repeat("q ", 4096)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageSetup setup;
    setup.contents = {c.content};
    auto doc = MakePageDocument(setup);
    // What the rendering adds to a child that does nothing.
    const double idle = ChildPeakMiB([] {});
    const double peak = ChildPeakMiB([&] { Render(*doc, {}); });
    EXPECT_GE(peak, 0);
    EXPECT_LT(peak - idle, 100) << idle;
  }
}

TEST_F(HostileContent, RestoredPathIsTheSavedOne) {
  // The saved path comes back at Q although the path was painted and rebuilt in between.
  PageSetup setup;
  setup.contents = {"1 0 0 rg 10 10 m 90 10 l 90 90 l q f 0 0 1 rg 0 0 5 5 re f Q f"};
  auto doc = MakePageDocument(setup);
  auto bmp = Render(*doc, {});
  EXPECT_EQ(Probe(*bmp, 80, 80), kRed);  // painted red, then again after Q
  EXPECT_EQ(Probe(*bmp, 2, 97), kBlue);
  EXPECT_EQ(Probe(*bmp, 20, 50), kWhite);
}

TEST_F(HostileContent, DeeplyNestedClipsDrawTheirIntersection) {
  // 4,000 saved triangle clips, a paint at each level and after each restore; then 100,000
  // clips without saves. The paints land inside the innermost triangle only.
  const std::string tri = "0 0 m 100 0 l 50 100 l h W n ";
  const std::string nested = Repeat("q " + tri + "1 0 0 rg 0 0 100 100 re f ", 4000) +
                             Repeat("Q 1 0 0 rg 0 0 100 20 re f ", 4000);
  const std::string many = Repeat(tri, 100000) + "0 0 1 rg 0 0 100 100 re f";
  for (const std::string* content : {&nested, &many}) {
    PageSetup setup;
    setup.contents = {*content};
    auto doc = MakePageDocument(setup);
    auto bmp = Render(*doc, {});
    const uint32_t ink = content == &nested ? kRed : kBlue;
    EXPECT_EQ(Probe(*bmp, 50, 50), ink);
    EXPECT_EQ(Probe(*bmp, 50, 95), ink);
    EXPECT_EQ(Probe(*bmp, 10, 10), kWhite);
    EXPECT_EQ(Probe(*bmp, 90, 10), kWhite);
    if (content == &nested) {
      // After the restores the page clip alone holds: the band at the foot is red across.
      EXPECT_EQ(Probe(*bmp, 2, 97), kRed);
    }
  }
}

TEST_F(HostileContent, LargeOverlappingFillsUnderFoldedClipsKeepTheirShape) {
  // 40 star clips fold into pixel boxes; then one fill of 10,000 five-pointed stars shifted a
  // little each, whose edges cross each other about 10^9 times (minutes when cairo intersects
  // them with the boxes). The fill lands inside the star.
  const std::string star = "50 0 m 79 90 l 2 35 l 98 35 l 21 90 l h ";
  const std::string content = Repeat(star + "W* n 1 0 0 1 0.001 0 cm ", 40) + "0 0 1 rg " +
                              Repeat(star + "1 0 0 1 0.001 0 cm ", 10000) + "f";
  PageSetup setup;
  setup.contents = {content};
  auto doc = MakePageDocument(setup);
  auto bmp = Render(*doc, {});
  EXPECT_EQ(Probe(*bmp, 10, 63), kBlue);   // page (10, 37): the left arm
  EXPECT_EQ(Probe(*bmp, 75, 15), kBlue);   // page (75, 85): the right upper arm
  EXPECT_EQ(Probe(*bmp, 50, 60), kWhite);  // page (50, 40): the centre, left out by the clip's rule
  EXPECT_EQ(Probe(*bmp, 40, 15), kWhite);  // page (40, 85): between the upper arms
}

TEST_F(HostileContent, LargeOverlappingStrokesUnderFoldedClipsKeepTheirShape) {
  // 3,000 of those stars stroked under 40 folded L-shaped clips.
  const std::string star = "50 0 m 79 90 l 2 35 l 98 35 l 21 90 l h ";
  const std::string content = Repeat("0 0 m 100 0 l 100 50 l 50 50 l 50 100 l 0 100 l h W n ", 40) +
                              "0 0 1 RG 3 w " + Repeat(star + "1 0 0 1 0.001 0 cm ", 3000) + "S";
  PageSetup setup;
  setup.contents = {content};
  auto doc = MakePageDocument(setup);
  auto bmp = Render(*doc, {});
  EXPECT_EQ(Probe(*bmp, 60, 65), kBlue);   // page (60, 35): the horizontal edge, in the clip
  EXPECT_EQ(Probe(*bmp, 85, 65), kBlue);   // page (85, 35)
  EXPECT_EQ(Probe(*bmp, 90, 35), kWhite);  // page (90, 65): outside the clip
  EXPECT_EQ(Probe(*bmp, 40, 80), kWhite);  // page (40, 20): inside the star, off its edges
}

}  // namespace
