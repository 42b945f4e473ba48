#include <gtest/gtest.h>

#include <memory>

#include "tests/render/BackendFixture.h"

using namespace vx;
using namespace vxtest;

namespace {

constexpr int kNearest = gdip::InterpolationModeNearestNeighbor;

// A 4 x 4 bitmap in four coloured quadrants: red, green / blue, white.
std::unique_ptr<gdip::Bitmap> Quadrants(gdip::PixelFormat format) {
  auto b = std::make_unique<gdip::Bitmap>(4, 4, format);
  const gdip::ARGB q[4] = {kRed, kGreen, kBlue, kWhite};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) b->SetPixel(x, y, gdip::Color(q[(y / 2) * 2 + x / 2]));
  return b;
}

class BackendCopy : public vxtest::GdipTest {
 protected:
  void SetUp() override {
    GdipTest::SetUp();
    source = Quadrants(gdip::PixelFormat32bppPARGB);
    target = std::make_unique<gdip::Bitmap>(6, 6, gdip::PixelFormat24bppRGB);
  }
  std::unique_ptr<gdip::Bitmap> source, target;
};

}  // namespace

TEST(RectConversions, OrderedFormOfEitherCornerOrder) {
  const TRectF given[] = {{1, 2, 5, 8}, {5, 2, 1, 8}, {1, 8, 5, 2}, {5, 8, 1, 2}};
  for (const TRectF& r : given) {
    TGPRectF g = RectFToGPRect(r);
    EXPECT_EQ(g.X, 1);
    EXPECT_EQ(g.Y, 2);
    EXPECT_EQ(g.Width, 4);
    EXPECT_EQ(g.Height, 6);
    TRectF back = GPRectToRectF(g);
    EXPECT_EQ(back.Right, 5);
    EXPECT_EQ(back.Bottom, 8);
  }
}

TEST_F(BackendCopy, ImageToImageCopiesTheSourceRectangle) {
  // The right half (green over white) into the target's top-left 2 x 4.
  DrawImageToImage(source.get(), target.get(), TRectF{0, 0, 2, 4}, TRectF{2, 0, 4, 4}, kNearest);
  EXPECT_EQ(Probe(*target, 0, 0), kGreen);
  EXPECT_EQ(Probe(*target, 1, 3), kWhite);
  EXPECT_EQ(Probe(*target, 2, 0), vxtest::kBlack);  // untouched 24 bpp pixels are black
}

TEST_F(BackendCopy, ImageToDCUsesWholePixelRectangles) {
  DrawImageToDC(source.get(), target.get(), TRect{2, 2, 6, 6}, TRect{0, 0, 4, 4}, kNearest);
  EXPECT_EQ(Probe(*target, 2, 2), kRed);
  EXPECT_EQ(Probe(*target, 5, 2), kGreen);
  EXPECT_EQ(Probe(*target, 2, 5), kBlue);
  EXPECT_EQ(Probe(*target, 5, 5), kWhite);
  EXPECT_EQ(Probe(*target, 1, 1), vxtest::kBlack);
}

TEST_F(BackendCopy, DCToDCCopiesABlockOfTheDestinationsSize) {
  gdip::HDC dc = gdip::CreateDCForBitmap(source.get());
  ASSERT_NE(dc, nullptr);
  // The source's right and bottom play no part.
  CopyDCToDC(dc, target.get(), TRect{1, 1, 3, 3}, TRect{1, 1, -100, -100});
  EXPECT_EQ(Probe(*target, 1, 1), kRed);
  EXPECT_EQ(Probe(*target, 2, 1), kGreen);
  EXPECT_EQ(Probe(*target, 2, 2), kWhite);
  EXPECT_EQ(Probe(*target, 3, 3), vxtest::kBlack);

  // No graphics on an indexed bitmap: nothing happens.
  gdip::Bitmap indexed(4, 4, gdip::PixelFormat8bppIndexed);
  CopyDCToDC(dc, &indexed, TRect{0, 0, 4, 4}, TRect{0, 0, 4, 4});
  CopyDCToDC(dc, nullptr, TRect{0, 0, 4, 4}, TRect{0, 0, 4, 4});
  DrawImageToDC(nullptr, target.get(), TRect{0, 0, 4, 4}, TRect{0, 0, 4, 4}, kNearest);
  gdip::DeleteDC(dc);
}
