// The glyph mask cache: one mask per shape, device size and quarter-pixel phase.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "render/GlyphMaskCache.h"

namespace {

using namespace vx;

void AddSquare(TGenericShape& s, float Side) {
  s.AddMoveToPath(0, 0);
  s.AddLineToPath(Side, 0);
  s.AddLineToPath(Side, Side);
  s.AddLineToPath(0, Side);
  s.ClosePath();
}

TEST(GlyphMaskCache, OneMaskPerSizeAndPhase) {
  TGlyphMaskCache cache;
  TGenericShape square;
  AddSquare(square, 10);
  int x = 0, y = 0;
  const gdip::CoverageMask* a = cache.Find(square, gdip::Affine{1, 0, 0, 1, 20.26, 30.0}, true, x, y);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 30);
  // The same quarter of a pixel further along: the same mask at another pixel.
  EXPECT_EQ(cache.Find(square, gdip::Affine{1, 0, 0, 1, 57.24, 12.01}, true, x, y), a);
  EXPECT_EQ(x, 57);
  EXPECT_EQ(y, 12);
  // A phase that rounds up to the next pixel.
  const gdip::CoverageMask* whole = cache.Find(square, gdip::Affine{1, 0, 0, 1, 4, 0}, true, x, y);
  EXPECT_EQ(cache.Find(square, gdip::Affine{1, 0, 0, 1, 3.9, -0.05}, true, x, y), whole);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 0);
  EXPECT_NE(cache.Find(square, gdip::Affine{1, 0, 0, 1, 20.5, 30}, true, x, y), a);
  EXPECT_NE(cache.Find(square, gdip::Affine{2, 0, 0, 2, 20.25, 30}, true, x, y), a);
  EXPECT_NE(cache.Find(square, gdip::Affine{1, 0, 0, 1, 20.25, 30}, false, x, y), a);
  // The mask covers the square with a pixel of margin around it.
  EXPECT_EQ(a->Left(), -1);
  EXPECT_EQ(a->Top(), -1);
}

TEST(GlyphMaskCache, ShapesThatAreNotSmallOutlinesAreLeftToPaths) {
  TGlyphMaskCache cache;
  int x = 0, y = 0;
  TGenericShape filled;
  AddSquare(filled, 10);
  filled.FillPath();
  EXPECT_EQ(cache.Find(filled, gdip::Affine{}, true, x, y), nullptr);
  TGenericShape big;
  AddSquare(big, 10);
  EXPECT_EQ(cache.Find(big, gdip::Affine{30, 0, 0, 30, 0, 0}, true, x, y), nullptr);
  const TGenericShape empty;
  EXPECT_EQ(cache.Find(empty, gdip::Affine{}, true, x, y), nullptr);
  EXPECT_EQ(cache.Find(big, gdip::Affine{1, 0, 0, 1, 1e30, 0}, true, x, y), nullptr);
}

TEST(GlyphMaskCache, FindsEveryMaskAgainAfterTheTableGrows) {
  // Many shapes at sizes that alternate glyph by glyph, as in a run of mixed fonts.
  std::vector<TGenericShape> shapes(300);
  for (size_t i = 0; i < shapes.size(); ++i) AddSquare(shapes[i], 2.0f + float(i % 9));
  const gdip::Affine sizes[] = {{1, 0, 0, 1, 5.5, 7}, {1.5, 0, 0, -1.5, 5.5, 7}, {1, 0, 0, 1, 5.5, 7.25}};
  TGlyphMaskCache cache;
  std::vector<const gdip::CoverageMask*> first;
  int x = 0, y = 0;
  for (const TGenericShape& s : shapes)
    for (const gdip::Affine& m : sizes) first.push_back(cache.Find(s, m, true, x, y));
  std::set<const gdip::CoverageMask*> distinct(first.begin(), first.end());
  EXPECT_EQ(distinct.size(), first.size());
  size_t k = 0;
  for (const TGenericShape& s : shapes)
    for (const gdip::Affine& m : sizes) {
      EXPECT_EQ(cache.Find(s, m, true, x, y), first[k++]);
      EXPECT_EQ(x, 5);
      EXPECT_EQ(y, 7);
    }
}

}  // namespace
