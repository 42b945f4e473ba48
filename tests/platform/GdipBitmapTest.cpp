#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/PixelConvert.h"
#include "tests/platform/GdipSession.h"

using namespace vx::gdip;

namespace {

class GdipBitmap : public vxtest::GdipTest {};

uint8_t* Row(BitmapData& d, int y) { return static_cast<uint8_t*>(d.Scan0) + int64_t(y) * d.Stride; }

}  // namespace

TEST(GdipStartup, CreationNeedsALiveStartupAndTokensCount) {
  ASSERT_FALSE(IsGdiplusStarted());
  Bitmap before(4, 4, PixelFormat32bppPARGB);
  EXPECT_EQ(before.GetLastStatus(), GdiplusNotInitialized);
  EXPECT_EQ(before.GetWidth(), 0u);

  GdiplusStartupInput bad;
  bad.GdiplusVersion = 3;
  uintptr_t t0 = 0, t1 = 0, t2 = 0;
  EXPECT_EQ(GdiplusStartup(&t0, &bad, nullptr), UnsupportedGdiplusVersion);
  EXPECT_FALSE(IsGdiplusStarted());

  GdiplusStartupInput in;
  ASSERT_EQ(GdiplusStartup(&t1, &in, nullptr), Ok);
  ASSERT_EQ(GdiplusStartup(&t2, &in, nullptr), Ok);
  EXPECT_NE(t1, t2);
  GdiplusShutdown(t1);
  GdiplusShutdown(t1);  // a second shut-down with the same token does not count
  EXPECT_TRUE(IsGdiplusStarted());
  Bitmap during(4, 4, PixelFormat24bppRGB);
  EXPECT_EQ(during.GetLastStatus(), Ok);
  GdiplusShutdown(t2);
  EXPECT_FALSE(IsGdiplusStarted());
  // Existing objects keep working after the shut-down.
  BitmapData d;
  EXPECT_EQ(during.LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &d), Ok);
  EXPECT_EQ(during.UnlockBits(&d), Ok);
}

TEST_F(GdipBitmap, StrideLayoutAndZeroFillForEveryFormat) {
  struct Case {
    PixelFormat format;
    int32_t stride;
    uint32_t paletteCount;
  } cases[] = {{PixelFormat1bppIndexed, 8, 2},  {PixelFormat4bppIndexed, 20, 16},
               {PixelFormat8bppIndexed, 36, 256}, {PixelFormat24bppRGB, 100, 0},
               {PixelFormat32bppARGB, 132, 0},  {PixelFormat32bppPARGB, 132, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Bitmap b(33, 5, c.format);
    ASSERT_EQ(b.GetLastStatus(), Ok);
    EXPECT_EQ(b.GetWidth(), 33u);
    EXPECT_EQ(b.GetHeight(), 5u);
    EXPECT_EQ(b.GetPixelFormat(), c.format);
    EXPECT_EQ(b.GetHorizontalResolution(), 96.0f);
    EXPECT_EQ(b.GetPaletteSize(), 8 + 4 * int32_t(c.paletteCount));
    BitmapData d;
    ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead, c.format, &d), Ok);
    EXPECT_EQ(d.Stride, c.stride);
    EXPECT_EQ(d.Width, 33u);
    EXPECT_EQ(d.Scan0, b.Bits());
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < c.stride; ++x) ASSERT_EQ(Row(d, y)[x], 0) << x << "," << y;
    EXPECT_EQ(b.UnlockBits(&d), Ok);
  }
}

// A filled 32 bpp bitmap holds the value in every pixel (any byte pattern); other formats are
// zero-filled as ever, and a size beyond the limit still fails.
TEST_F(GdipBitmap, FilledCreationWritesEveryPixel) {
  for (const uint32_t fill : {0xFFFFFFFFu, 0x80402010u, 0u}) {
    for (const PixelFormat format : {PixelFormat32bppPARGB, PixelFormat32bppARGB, PixelFormat24bppRGB}) {
      Bitmap b(33, 5, format, fill);
      ASSERT_EQ(b.GetLastStatus(), Ok);
      const bool filled = format != PixelFormat24bppRGB;
      for (int y = 0; y < 5; ++y) {
        const uint8_t* row = b.Bits() + y * b.Stride();
        for (int x = 0; x < 33; ++x) {
          uint32_t px = 0;
          std::memcpy(&px, row + (filled ? 4 : 3) * x, filled ? 4 : 3);
          ASSERT_EQ(px, filled ? fill : 0u) << std::hex << fill << " " << x << "," << y;
        }
      }
    }
  }
  Bitmap huge(65536, 65536, PixelFormat32bppPARGB, 0xFFFFFFFFu);
  EXPECT_EQ(huge.GetLastStatus(), OutOfMemory);
}

TEST_F(GdipBitmap, CreationFailuresAreStatusesNotExceptions) {
  struct Case {
    int32_t w, h;
    PixelFormat f;
    Status expected;
  } cases[] = {
      {0, 10, PixelFormat24bppRGB, InvalidParameter},
      {10, 0, PixelFormat24bppRGB, InvalidParameter},
      {-5, 10, PixelFormat32bppARGB, InvalidParameter},
      {10, 10, PixelFormat32bppRGB, InvalidParameter},   // not one of the six
      {10, 10, 0x12345678, InvalidParameter},
      {100000, 100000, PixelFormat1bppIndexed, OutOfMemory},
      {100000, 100000, PixelFormat8bppIndexed, OutOfMemory},
      {100000, 100000, PixelFormat24bppRGB, OutOfMemory},
      {100000, 100000, PixelFormat32bppPARGB, OutOfMemory},
      {INT32_MAX, INT32_MAX, PixelFormat32bppARGB, OutOfMemory},
      {INT32_MAX, 1, PixelFormat32bppARGB, OutOfMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.f);
    Bitmap b(c.w, c.h, c.f);
    EXPECT_EQ(b.GetLastStatus(), c.expected);
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.GetWidth(), 0u);
    EXPECT_EQ(b.GetHeight(), 0u);
    BitmapData d;
    EXPECT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &d), InvalidParameter);
    Color px;
    EXPECT_EQ(b.GetPixel(0, 0, &px), InvalidParameter);
  }
}

TEST_F(GdipBitmap, ByteLimitIsConfigurable) {
  uint64_t old = SetBitmapByteLimit(1000);
  Bitmap big(20, 20, PixelFormat32bppARGB);  // 1600 bytes
  Bitmap small(10, 10, PixelFormat32bppARGB);
  SetBitmapByteLimit(old);
  EXPECT_EQ(big.GetLastStatus(), OutOfMemory);
  EXPECT_EQ(small.GetLastStatus(), Ok);
}

TEST_F(GdipBitmap, OwnFormatPointerStaysValidAfterUnlock) {
  Bitmap b(7, 3, PixelFormat24bppRGB);
  BitmapData d;
  ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &d), Ok);
  uint8_t* p = static_cast<uint8_t*>(d.Scan0);
  int32_t stride = d.Stride;
  ASSERT_EQ(b.UnlockBits(&d), Ok);
  // Written after the lock was released, as the image routines do.
  p[2 * stride + 3 * 4 + 0] = 10;  // B
  p[2 * stride + 3 * 4 + 1] = 20;  // G
  p[2 * stride + 3 * 4 + 2] = 30;  // R
  Color c;
  ASSERT_EQ(b.GetPixel(4, 2, &c), Ok);
  EXPECT_EQ(c.GetValue(), Color::MakeARGB(255, 30, 20, 10));
  // A later lock hands out the same memory.
  Rect r(4, 2, 1, 1);
  ASSERT_EQ(b.LockBits(&r, ImageLockModeRead | ImageLockModeWrite, PixelFormat24bppRGB, &d), Ok);
  EXPECT_EQ(d.Scan0, p + 2 * stride + 12);
  ASSERT_EQ(b.UnlockBits(&d), Ok);
}

TEST_F(GdipBitmap, ForeignFormatLockConvertsAndWritesBack) {
  Bitmap b(3, 2, PixelFormat32bppPARGB);
  // Premultiplied half-transparent red, and opaque blue.
  uint8_t* m = b.Bits();
  m[0] = 0; m[1] = 0; m[2] = 128; m[3] = 128;
  m[4] = 255; m[5] = 0; m[6] = 0; m[7] = 255;
  BitmapData d;
  ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead | ImageLockModeWrite, PixelFormat24bppRGB, &d), Ok);
  EXPECT_NE(d.Scan0, b.Bits());
  EXPECT_EQ(d.Stride, 12);
  EXPECT_EQ(d.PixelFormat, PixelFormat24bppRGB);
  uint8_t* r0 = Row(d, 0);
  EXPECT_EQ(r0[0], 0); EXPECT_EQ(r0[1], 0); EXPECT_EQ(r0[2], 255);  // unpremultiplied, alpha dropped
  EXPECT_EQ(r0[3], 255); EXPECT_EQ(r0[4], 0); EXPECT_EQ(r0[5], 0);
  // Not yet written back.
  Row(d, 1)[6] = 1; Row(d, 1)[7] = 2; Row(d, 1)[8] = 3;
  EXPECT_EQ(b.Bits()[b.Stride() + 8], 0);
  ASSERT_EQ(b.UnlockBits(&d), Ok);
  const uint8_t* px = b.Bits() + b.Stride() + 8;
  EXPECT_EQ(px[0], 1); EXPECT_EQ(px[1], 2); EXPECT_EQ(px[2], 3); EXPECT_EQ(px[3], 255);
  // A read-only lock in a foreign format writes nothing back.
  ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &d), Ok);
  Row(d, 0)[0] = 99;
  ASSERT_EQ(b.UnlockBits(&d), Ok);
  EXPECT_EQ(b.Bits()[0], 0);
}

TEST_F(GdipBitmap, UserBufferLockWithBottomUpStride) {
  Bitmap b(2, 2, PixelFormat8bppIndexed);
  b.Bits()[0] = 1;                 // (0,0) dark red
  b.Bits()[b.Stride() + 1] = 255;  // (1,1) last cube entry: white
  std::vector<uint8_t> buf(2 * 8);
  BitmapData d;
  d.Scan0 = buf.data() + 8;  // row 0 is the last row of the buffer
  d.Stride = -8;
  ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead | ImageLockModeUserInputBuf, PixelFormat32bppARGB, &d),
            Ok);
  EXPECT_EQ(d.Scan0, buf.data() + 8);
  uint32_t v;
  std::memcpy(&v, buf.data() + 8, 4);
  EXPECT_EQ(v, 0xFF800000u);
  std::memcpy(&v, buf.data() + 4, 4);
  EXPECT_EQ(v, 0xFFFFFFFFu);
  ASSERT_EQ(b.UnlockBits(&d), Ok);
}

TEST_F(GdipBitmap, IndexedRowsHoldPackedIndexesAndThePaletteCanChangeLater) {
  Bitmap b(10, 1, PixelFormat1bppIndexed);
  b.Bits()[0] = 0x80;  // leftmost pixel set
  b.Bits()[1] = 0x40;  // pixel 9
  Color c;
  b.GetPixel(0, 0, &c);
  EXPECT_EQ(c.GetValue(), 0xFFFFFFFFu);
  b.GetPixel(1, 0, &c);
  EXPECT_EQ(c.GetValue(), 0xFF000000u);
  b.GetPixel(9, 0, &c);
  EXPECT_EQ(c.GetValue(), 0xFFFFFFFFu);

  ColorPalette pal;
  pal.Count = 2;
  pal.Flags = PaletteFlagsHasAlpha;
  pal.Entries[0] = 0x00FFFFFF;
  pal.Entries[1] = 0xFF102030;
  ASSERT_EQ(b.SetPalette(&pal), Ok);
  BitmapData d;
  ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &d), Ok);
  uint32_t v;
  std::memcpy(&v, Row(d, 0), 4);
  EXPECT_EQ(v, 0xFF102030u);
  std::memcpy(&v, Row(d, 0) + 4, 4);
  EXPECT_EQ(v, 0x00FFFFFFu);
  ASSERT_EQ(b.UnlockBits(&d), Ok);

  // A buffer of exactly GetPaletteSize bytes receives it.
  std::vector<uint8_t> raw(size_t(b.GetPaletteSize()));
  auto* out = reinterpret_cast<ColorPalette*>(raw.data());
  ASSERT_EQ(b.GetPalette(out, int32_t(raw.size())), Ok);
  EXPECT_EQ(out->Flags, uint32_t(PaletteFlagsHasAlpha));
  EXPECT_EQ(out->Count, 2u);
  EXPECT_EQ(b.GetPalette(out, int32_t(raw.size()) - 1), InvalidParameter);
}

TEST_F(GdipBitmap, FourBitRowsPutTheHighNibbleFirst) {
  Bitmap b(3, 1, PixelFormat4bppIndexed);
  b.Bits()[0] = 0x9C;  // pixel 0 = 9 (red), pixel 1 = 12 (blue)
  b.Bits()[1] = 0xF0;  // pixel 2 = 15 (white)
  std::vector<uint8_t> buf(9);
  BitmapData d;
  d.Scan0 = buf.data();
  d.Stride = 12;
  ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead | ImageLockModeUserInputBuf, PixelFormat24bppRGB, &d), Ok);
  EXPECT_EQ(buf, (std::vector<uint8_t>{0, 0, 255, 255, 0, 0, 255, 255, 255}));
  ASSERT_EQ(b.UnlockBits(&d), Ok);
}

TEST_F(GdipBitmap, UnalignedIndexedLockIsACopyWrittenBackInPlace) {
  Bitmap b(16, 1, PixelFormat1bppIndexed);
  Rect r(3, 0, 5, 1);
  BitmapData d;
  ASSERT_EQ(b.LockBits(&r, ImageLockModeWrite, PixelFormat1bppIndexed, &d), Ok);
  EXPECT_NE(d.Scan0, b.Bits());
  Row(d, 0)[0] = 0xF8;  // the five pixels set
  ASSERT_EQ(b.UnlockBits(&d), Ok);
  EXPECT_EQ(b.Bits()[0], 0x1F);
  EXPECT_EQ(b.Bits()[1], 0x00);
}

TEST_F(GdipBitmap, ForeignWriteIntoIndexedTakesTheNearestEntry) {
  Bitmap b(2, 1, PixelFormat8bppIndexed);
  BitmapData d;
  ASSERT_EQ(b.LockBits(nullptr, ImageLockModeWrite, PixelFormat24bppRGB, &d), Ok);
  uint8_t px[6] = {0, 0, 250, 254, 254, 254};  // near red, near white
  std::memcpy(d.Scan0, px, 6);
  ASSERT_EQ(b.UnlockBits(&d), Ok);
  EXPECT_EQ(b.Bits()[0], 9);
  EXPECT_EQ(b.Palette().Entries[b.Bits()[1]], 0xFFFFFFFFu);
}

TEST_F(GdipBitmap, LockMisuseGivesStatuses) {
  Bitmap b(4, 4, PixelFormat32bppARGB);
  BitmapData d, d2;
  Rect outside(2, 2, 3, 1), empty(0, 0, 0, 1), negative(-1, 0, 1, 1);
  EXPECT_EQ(b.LockBits(&outside, ImageLockModeRead, PixelFormat32bppARGB, &d), InvalidParameter);
  EXPECT_EQ(b.LockBits(&empty, ImageLockModeRead, PixelFormat32bppARGB, &d), InvalidParameter);
  EXPECT_EQ(b.LockBits(&negative, ImageLockModeRead, PixelFormat32bppARGB, &d), InvalidParameter);
  EXPECT_EQ(b.LockBits(nullptr, 0, PixelFormat32bppARGB, &d), InvalidParameter);
  EXPECT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat8bppIndexed, &d), InvalidParameter);
  EXPECT_EQ(b.LockBits(nullptr, ImageLockModeRead | ImageLockModeUserInputBuf, PixelFormat32bppARGB, &d),
            InvalidParameter);  // no buffer given
  EXPECT_EQ(b.UnlockBits(&d), WrongState);
  ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &d), Ok);
  EXPECT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &d2), WrongState);
  EXPECT_EQ(b.GetLastStatus(), WrongState);
  EXPECT_EQ(b.GetLastStatus(), Ok);
  EXPECT_EQ(b.UnlockBits(&d), Ok);
}

TEST_F(GdipBitmap, CreationFromMemoryCopiesTheRows) {
  std::vector<uint8_t> src = {1, 2, 3, 0, 4, 5, 6, 0};  // two rows of one 24 bpp pixel, stride 4
  Bitmap b(1, 2, 4, PixelFormat24bppRGB, src.data());
  ASSERT_EQ(b.GetLastStatus(), Ok);
  src[0] = 77;
  EXPECT_EQ(b.Bits()[0], 1);
  EXPECT_EQ(b.Bits()[b.Stride() + 2], 6);
  Bitmap flipped(1, 2, -4, PixelFormat24bppRGB, src.data() + 4);
  EXPECT_EQ(flipped.Bits()[0], 4);
  Bitmap tooNarrow(2, 2, 4, PixelFormat24bppRGB, src.data());
  EXPECT_EQ(tooNarrow.GetLastStatus(), InvalidParameter);
}

TEST_F(GdipBitmap, ResolutionAndPremultipliedRoundTrip) {
  Bitmap b(1, 1, PixelFormat32bppARGB);
  EXPECT_EQ(b.SetResolution(300, 150), Ok);
  EXPECT_EQ(b.GetHorizontalResolution(), 300.0f);
  EXPECT_EQ(b.GetVerticalResolution(), 150.0f);
  EXPECT_EQ(b.SetResolution(0, 150), InvalidParameter);
  ASSERT_EQ(b.SetPixel(0, 0, Color(128, 255, 100, 0)), Ok);
  BitmapData d;
  ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &d), Ok);
  const uint8_t* p = Row(d, 0);
  EXPECT_EQ(p[3], 128);
  EXPECT_EQ(p[2], 128);  // 255 * 128 / 255
  EXPECT_EQ(p[1], 50);   // 100 * 128 / 255 = 50.2
  EXPECT_EQ(p[0], 0);
  ASSERT_EQ(b.UnlockBits(&d), Ok);
}

TEST(GdipPixels, PremultiplyRoundsExactlyAndUnpremultiplyInvertsOpaque) {
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t v = 0; v < 256; ++v) {
      const uint32_t expected = (v * a + 127) / 255;  // round(v * a / 255); never a tie
      const uint32_t p = Premultiply((a << 24) | (v << 16) | (v << 8) | v);
      ASSERT_EQ(p >> 24, a);
      ASSERT_EQ((p >> 16) & 0xFF, expected) << a << " " << v;
      ASSERT_EQ((p >> 8) & 0xFF, expected);
      ASSERT_EQ(p & 0xFF, expected);
      ASSERT_EQ(Premultiply(Unpremultiply(p)), p) << a << " " << v;  // premultiplied values survive
    }
  EXPECT_EQ(Unpremultiply(0xFF123456), 0xFF123456u);
  EXPECT_EQ(Unpremultiply(0x80400000), 0x80800000u);
}
