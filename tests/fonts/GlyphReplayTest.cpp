// A TrueType glyph outline replayed into the drawing back end: quadratic pieces become cubics.
#include <gtest/gtest.h>

#include "fonts/SfntBuilder.h"
#include "fonts/uFontType2.h"
#include "tests/render/BackendFixture.h"

using namespace vx;
using namespace vxtest;

class GlyphReplay : public BackendTest {};

TEST_F(GlyphReplay, QuadraticPiecesBecomeTheirCubics) {
  // On (0, 0), off (300, 600), on (900, 0) at 1000 units per em.
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(BuildSfnt(GlyphFontTables({SimpleGlyph({{{0, 0, true}, {300, 600, false}, {900, 0, true}}})}))));
  be->DrawShape(*p.CreateGliphShape(0), MakeMatrix(0.1f, 0, 0, 0.1f, 0, 0));
  const auto& pts = be->CurrentPath().Points();
  const auto& types = be->CurrentPath().Types();
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_EQ(types[1] & gdip::PathPointTypePathTypeMask, gdip::PathPointTypeBezier);
  EXPECT_FLOAT_EQ(pts[1].X, 20);  // P0 + 2/3 (Q - P0)
  EXPECT_FLOAT_EQ(pts[1].Y, 40);
  EXPECT_FLOAT_EQ(pts[2].X, 50);  // Q + 1/3 (E - Q)
  EXPECT_FLOAT_EQ(pts[2].Y, 40);
  EXPECT_FLOAT_EQ(pts[3].X, 90);
  EXPECT_NE(types[3] & gdip::PathPointTypeCloseSubpath, 0);
}
