// Host handles of bitmaps: lent bitmaps cannot be disposed of by the host.
#include <gtest/gtest.h>

#include "platform/GdipSession.h"
#include "platform/gdiplus/BitmapHandles.h"

namespace vx::gdip {
namespace {

class BitmapHandlesTest : public vxtest::GdipTest {};

TEST_F(BitmapHandlesTest, LentBitmapsStayWithTheLibrary) {
  Bitmap owned(3, 3, PixelFormat24bppRGB);
  GpBitmap* h = LendBitmap(&owned);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(LookupBitmap(h), &owned);
  uint32_t w = 0;
  EXPECT_EQ(VxlGetImageWidth(h, &w), VXL_STATUS_OK);
  EXPECT_EQ(w, 3u);
  EXPECT_EQ(VxlDisposeImage(h), VXL_STATUS_OBJECT_BUSY);
  EXPECT_EQ(LookupBitmap(h), &owned);
  WithdrawBitmap(h);
  EXPECT_EQ(LookupBitmap(h), nullptr);
  EXPECT_EQ(VxlGetImageWidth(h, &w), VXL_STATUS_INVALID_PARAMETER);

  GpBitmap* host = RegisterHostBitmap(std::make_unique<Bitmap>(2, 2, PixelFormat1bppIndexed));
  WithdrawBitmap(host);  // only lent bitmaps can be withdrawn
  ASSERT_NE(LookupBitmap(host), nullptr);
  EXPECT_EQ(DisposeHostBitmap(host), Ok);
  EXPECT_EQ(DisposeHostBitmap(host), InvalidParameter);
  EXPECT_EQ(RegisterHostBitmap(nullptr), nullptr);
}

}  // namespace
}  // namespace vx::gdip
