#include <gtest/gtest.h>

#include "core/uPDFMatrix.h"

using namespace vx;

namespace {
void ExpectMatrix(const TPDFMatrix& m, float a, float b, float c, float d, float e, float f) {
  EXPECT_FLOAT_EQ(m.a, a);
  EXPECT_FLOAT_EQ(m.b, b);
  EXPECT_FLOAT_EQ(m.c, c);
  EXPECT_FLOAT_EQ(m.d, d);
  EXPECT_FLOAT_EQ(m.e, e);
  EXPECT_FLOAT_EQ(m.f, f);
}
}  // namespace

TEST(Matrix, IdentityOnEitherSide) {
  TPDFMatrix m = MakeMatrix(1.5f, -2, 3, 0.25f, 7, -9);
  EXPECT_EQ(MultiplyMatrix(IdentityMatrix, m), m);
  EXPECT_EQ(MultiplyMatrix(m, IdentityMatrix), m);
  EXPECT_EQ(TPDFMatrix{}, IdentityMatrix);
}

TEST(Matrix, MultiplyOrderMatters) {
  TPDFMatrix scale = MakeMatrix(2, 0, 0, 2, 0, 0), shift = MakeMatrix(1, 0, 0, 1, 10, 20);
  ExpectMatrix(MultiplyMatrix(scale, shift), 2, 0, 0, 2, 10, 20);
  ExpectMatrix(MultiplyMatrix(shift, scale), 2, 0, 0, 2, 20, 40);
  // A general product, every term checked.
  TPDFMatrix m1 = MakeMatrix(1, 2, 3, 4, 5, 6), m2 = MakeMatrix(7, 8, 9, 10, 11, 12);
  ExpectMatrix(MultiplyMatrix(m1, m2), 25, 28, 57, 64, 100, 112);
}

TEST(Matrix, PrefixedScaleAndTranslationActInInputSpace) {
  TPDFMatrix m = MakeMatrix(0, 1, -1, 0, 100, 50);  // quarter turn, then a shift
  // x' = 2x, y' = 3y, then the turn: (1, 0) -> (0, 2), (0, 1) -> (-3, 0).
  ExpectMatrix(ScaleMatrix(m, 2, 3), 0, 2, -3, 0, 100, 50);
  // (4, 5) turns to (-5, 4): the shift becomes (95, 54).
  ExpectMatrix(TranslateMatrix(m, 4, 5), 0, 1, -1, 0, 95, 54);
  ExpectMatrix(ScaleTranslateMatrix(m, 2, 3, 4, 5), 0, 2, -3, 0, 95, 54);
  TPointF p = TransformPoint(TranslateMatrix(m, 1, 0), TPointF{0, 0});
  EXPECT_FLOAT_EQ(p.X, 100);  // (1, 0) in input space turns to (0, 1)
  EXPECT_FLOAT_EQ(p.Y, 51);
}

TEST(Matrix, TransformRectPointsAndVector) {
  TRectF r = TransformRectPoints(MakeMatrix(0, 1, -1, 0, 0, 0), MakeRectF(0, 0, 10, 5));
  EXPECT_FLOAT_EQ(r.Left, 0);
  EXPECT_FLOAT_EQ(r.Top, 0);
  EXPECT_FLOAT_EQ(r.Right, -5);
  EXPECT_FLOAT_EQ(r.Bottom, 10);
  TPointF v = TransformVector(MakeMatrix(1, 0, 0, 1, 100, 100), TPointF{3, 4});
  EXPECT_FLOAT_EQ(v.X, 3);
  EXPECT_FLOAT_EQ(v.Y, 4);
}

TEST(Matrix, ExtendedPrecisionBeforeRounding) {
  // x·x − 1 with x = 1 + 2^-12: a float product would drop the 2^-24 term.
  const float x = 1.0f + 0x1p-12f;
  TPDFMatrix m = MultiplyMatrix(MakeMatrix(x, 1, 0, 1, 0, 0), MakeMatrix(x, 0, -1, 1, 0, 0));
  EXPECT_EQ(m.a, 0x1p-11f + 0x1p-24f);
}
