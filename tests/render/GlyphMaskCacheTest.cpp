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

namespace {

using namespace vx;

std::vector<uint8_t> Bytes(const gdip::CoverageMask& m) {
  std::vector<uint8_t> b(m.PackedBytes());
  m.PackInto(b.data());
  return b;
}

TEST(GlyphMaskCache, StaysWithinItsBudgetAndKeepsTheGlyphsInUse) {
  // One glyph in every run, among new glyphs of about 4 KB each: masks well past the budget.
  TGenericShape hot;
  AddSquare(hot, 7);
  std::vector<TGenericShape> fresh(1500);
  for (TGenericShape& s : fresh) AddSquare(s, 60);
  const gdip::Affine at{1, 0, 0, 1, 3.25, 8.5};
  TGlyphMaskCache cache;
  int x = 0, y = 0;
  const gdip::CoverageMask* first = cache.Find(hot, at, true, x, y);
  ASSERT_NE(first, nullptr);
  const std::vector<uint8_t> hotBytes = Bytes(*first);
  const int hotLeft = first->Left();  // masks are freed by Trim
  size_t most = 0;
  for (size_t i = 0; i < fresh.size(); ++i) {
    if (i % 50 == 0) {
      cache.Trim();
      const gdip::CoverageMask* m = cache.Find(hot, at, true, x, y);
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(Bytes(*m), hotBytes);
      EXPECT_EQ(m->Left(), hotLeft);
    }
    ASSERT_NE(cache.Find(fresh[i], at, true, x, y), nullptr);
    most = std::max(most, cache.Bytes());
  }
  EXPECT_LE(most, 3 * TGlyphMaskCache::kGenerationBytes);
  // The glyph in use was rendered once; the first new glyph has long been freed.
  EXPECT_EQ(cache.MasksRendered(), 1 + fresh.size());
  cache.Trim();
  ASSERT_NE(cache.Find(fresh[0], at, true, x, y), nullptr);
  EXPECT_EQ(cache.MasksRendered(), 2 + fresh.size());
}

TEST(GlyphMaskCache, StartsAfreshPastItsLimits) {
  struct Case {
    const char* what;
    float side;    // of the squares
    size_t count;  // masks made in one run, each at its own size
    bool full;     // the last ones are left to paths
  } cases[] = {
      {"many sizes", 1, TGlyphMaskCache::kMaxSizes + 10, false},
      {"many bytes", 250, TGlyphMaskCache::kMaxBytes / (252 * 252) + 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TGenericShape square;
    AddSquare(square, c.side);
    TGlyphMaskCache cache;
    int x = 0, y = 0;
    const gdip::CoverageMask* last = nullptr;
    for (size_t i = 0; i < c.count; ++i) {
      const double scale = 1 + double(i) * 1e-5;
      last = cache.Find(square, gdip::Affine{scale, 0, 0, scale, 0, 0}, true, x, y);
    }
    EXPECT_EQ(last == nullptr, c.full);
    EXPECT_NE(cache.Find(square, gdip::Affine{}, true, x, y), nullptr);  // made before the end
    cache.Trim();
    EXPECT_LT(cache.Bytes(), size_t(1) << 16);
    EXPECT_NE(cache.Find(square, gdip::Affine{1, 0, 0, 1, 0.5, 0}, true, x, y), nullptr);
  }
}

}  // namespace
