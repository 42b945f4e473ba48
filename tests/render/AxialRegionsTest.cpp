// The split of the clip bounds by the lines through an axial shading's ends.
#include <gtest/gtest.h>

#include <string>

#include "render/AxialRegions.h"

using namespace vx;

namespace {

std::string Points(const std::optional<TPolygon>& p) {
  if (!p) return "none";
  std::string s;
  for (int32_t i = 0; i < p->Count(); ++i)
    s += "(" + std::to_string(int(p->Points()[i].X)) + "," + std::to_string(int(p->Points()[i].Y)) + ")";
  return s;
}

TEST(AxialRegions, SplitsTheBoundsAcrossTheAxis) {
  const TGPRect bounds(0, 0, 100, 100);
  struct Case {
    TGPPointF p0, p1;
    const char *bgn, *cur, *end;
  };
  const Case cases[] = {
      // Horizontal axis inside the bounds.
      {{20, 50}, {80, 50}, "(0,0)(20,0)(20,100)(0,100)", "(20,0)(80,0)(80,100)(20,100)", "(100,0)(80,0)(80,100)(100,100)"},
      // Reversed: the start side stays on P0's side.
      {{80, 50}, {20, 50}, "(100,0)(80,0)(80,100)(100,100)", "(20,0)(80,0)(80,100)(20,100)", "(0,0)(20,0)(20,100)(0,100)"},
      // Vertical axis: horizontal lines.
      {{50, 20}, {50, 80}, "(0,0)(100,0)(100,20)(0,20)", "(0,20)(100,20)(100,80)(0,80)", "(0,80)(100,80)(100,100)(0,100)"},
      // The band wholly to the right: the bounds lie before the start.
      {{200, 50}, {300, 50}, "(0,0)(100,0)(100,100)(0,100)", "none", "none"},
      {{-300, 50}, {-200, 50}, "none", "none", "(0,0)(100,0)(100,100)(0,100)"},
      // A diagonal axis from a corner: the lines leave through the left side, the start side
      // keeps two points (nothing to fill).
      {{0, 0}, {10, 10}, "(0,0)(-100,100)", "(0,0)(20,0)(-80,100)(-100,100)", "(100,0)(20,0)(-80,100)(100,100)"},
  };
  for (const Case& c : cases) {
    const TAxialRegions r = BuildAxialRegions(c.p0, c.p1, bounds);
    const std::string where = std::to_string(c.p0.X) + "," + std::to_string(c.p0.Y);
    EXPECT_EQ(Points(r.CurRgn), c.cur) << where;
    EXPECT_EQ(Points(r.EndRgn), c.end) << where;
    EXPECT_EQ(Points(r.BgnRgn), c.bgn) << where;
  }
  EXPECT_FALSE(BuildAxialRegions({0, 0}, {1, 0}, TGPRect(5, 5, 0, 0)).CurRgn);
}

}  // namespace
