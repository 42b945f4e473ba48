// Bitmaps decoded from JPEG and TIFF data made here with libjpeg and libtiff.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/CodecReference.h"
#include "platform/GdipSession.h"
#include "platform/gdiplus/codecs/CmykPixels.h"
#include "platform/gdiplus/codecs/ImageDecode.h"

namespace vx::gdip {
namespace {

class ImageDecodeTest : public vxtest::GdipTest {};

Status Decode(const std::string& f, std::unique_ptr<Bitmap>& b) {
  return CreateBitmapFromMemory(f.data(), f.size(), b);
}

std::vector<uint8_t> Halves(int w, int h, int comps, const std::vector<uint8_t>& left,
                            const std::vector<uint8_t>& right) {
  std::vector<uint8_t> px(size_t(w) * h * comps);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      std::memcpy(&px[(size_t(y) * w + x) * comps], (x < w / 2 ? left : right).data(), comps);
  return px;
}

void ExpectNear(const Color& c, int r, int g, int b, int tol) {
  EXPECT_NEAR(c.GetR(), r, tol);
  EXPECT_NEAR(c.GetG(), g, tol);
  EXPECT_NEAR(c.GetB(), b, tol);
  EXPECT_EQ(c.GetA(), 255);
}

TEST_F(ImageDecodeTest, GrayJpegIsEightBitWithAGrayPalette) {
  const std::string f = test::MakeJpegReference(test::RefJpegKind::Gray, 16, 8, Halves(16, 8, 1, {30}, {220}));
  std::unique_ptr<Bitmap> b;
  ASSERT_EQ(Decode(f, b), Ok);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->GetPixelFormat(), PixelFormat8bppIndexed);
  EXPECT_EQ(b->GetWidth(), 16u);
  EXPECT_EQ(b->GetHeight(), 8u);
  EXPECT_EQ(b->Palette().Count, 256u);
  EXPECT_EQ(b->Palette().Flags, uint32_t(PaletteFlagsGrayScale));
  EXPECT_EQ(b->Palette().Entries[77], 0xFF4D4D4Du);
  BitmapData d;
  ASSERT_EQ(b->LockBits(nullptr, ImageLockModeRead, PixelFormat8bppIndexed, &d), Ok);
  const uint8_t* row = static_cast<const uint8_t*>(d.Scan0) + 4 * d.Stride;
  EXPECT_NEAR(row[2], 30, 2);
  EXPECT_NEAR(row[12], 220, 2);
  b->UnlockBits(&d);
}

TEST_F(ImageDecodeTest, ColourCmykAndYcckJpegsAreTwentyFourBit) {
  struct Case {
    test::RefJpegKind kind;
    int comps;
    std::vector<uint8_t> left, right;  // as stored
    int lr, lg, lb, rr, rg, rb;        // expected colours
  };
  uint8_t r1, g1, b1, r2, g2, b2;
  CmykToRgb(0, 200, 255, 0, r1, g1, b1);
  CmykToRgb(180, 20, 0, 60, r2, g2, b2);
  // Adobe CMYK files hold 255 − ink.
  const std::vector<uint8_t> ink1 = {255, 55, 0, 255}, ink2 = {75, 235, 255, 195};
  const Case cases[] = {
      {test::RefJpegKind::RGB, 3, {250, 10, 10}, {10, 10, 250}, 250, 10, 10, 10, 10, 250},
      {test::RefJpegKind::CMYK, 4, ink1, ink2, r1, g1, b1, r2, g2, b2},
      {test::RefJpegKind::YCCK, 4, ink1, ink2, r1, g1, b1, r2, g2, b2},
  };
  for (const Case& c : cases) {
    const std::string f = test::MakeJpegReference(c.kind, 32, 16, Halves(32, 16, c.comps, c.left, c.right));
    std::unique_ptr<Bitmap> b;
    ASSERT_EQ(Decode(f, b), Ok);
    EXPECT_EQ(b->GetPixelFormat(), PixelFormat24bppRGB);
    Color l, r;
    b->GetPixel(4, 8, &l);
    b->GetPixel(27, 8, &r);
    ExpectNear(l, c.lr, c.lg, c.lb, 4);
    ExpectNear(r, c.rr, c.rg, c.rb, 4);
  }
}

TEST_F(ImageDecodeTest, JpegResolutionComesFromTheJfifDensity) {
  struct Case { int unit, x, y; float dpiX, dpiY; };
  // Without a density (unit 0 is an aspect ratio) the bitmap keeps its default of 96.
  for (const Case& c : {Case{1, 300, 200, 300, 200}, Case{2, 118, 118, 299.72f, 299.72f}, Case{0, 1, 1, 96, 96}}) {
    const std::string f = test::MakeJpegReference(test::RefJpegKind::RGB, 8, 8, std::vector<uint8_t>(192, 128), 90, c.unit, c.x, c.y);
    std::unique_ptr<Bitmap> b;
    ASSERT_EQ(Decode(f, b), Ok);
    EXPECT_NEAR(b->GetHorizontalResolution(), c.dpiX, 0.01) << c.unit;
    EXPECT_NEAR(b->GetVerticalResolution(), c.dpiY, 0.01) << c.unit;
  }
}

TEST_F(ImageDecodeTest, BrokenOrForeignDataGivesAStatus) {
  const std::string good = test::MakeJpegReference(test::RefJpegKind::RGB, 8, 8, std::vector<uint8_t>(192, 1));
  std::unique_ptr<Bitmap> b;
  EXPECT_EQ(Decode(good.substr(0, 30), b), GenericError);
  EXPECT_FALSE(b);
  std::string junk = "\xFF\xD8\xFF";
  junk += std::string(100, '\x13');
  EXPECT_EQ(Decode(junk, b), GenericError);
  EXPECT_EQ(Decode("GIF89a....", b), UnknownImageFormat);
  EXPECT_EQ(Decode("", b), UnknownImageFormat);
  EXPECT_EQ(CreateBitmapFromMemory(nullptr, 4, b), InvalidParameter);
  EXPECT_FALSE(b);
}

TEST_F(ImageDecodeTest, HugeDeclaredSizeFailsWithOutOfMemory) {
  std::string f = test::MakeJpegReference(test::RefJpegKind::RGB, 8, 8, std::vector<uint8_t>(192, 1));
  const size_t sof = f.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  f[sof + 5] = f[sof + 7] = '\xEA';  // 60000 x 60000
  f[sof + 6] = f[sof + 8] = '\x60';
  std::unique_ptr<Bitmap> b;
  EXPECT_EQ(Decode(f, b), OutOfMemory);
  EXPECT_FALSE(b);
}

TEST(ImageDecodeNotStarted, FailsWithoutStartUp) {
  const std::string f = test::MakeJpegReference(test::RefJpegKind::Gray, 8, 8, std::vector<uint8_t>(64, 1));
  std::unique_ptr<Bitmap> b;
  EXPECT_EQ(CreateBitmapFromMemory(f.data(), f.size(), b), GdiplusNotInitialized);
}

TEST_F(ImageDecodeTest, CcittTiffIsOneBitWithThePhotometricPalette) {
  const int w = 50, h = 7;
  const std::vector<uint8_t> rows = test::BilevelPattern(w, h, 1);
  for (int comp : {COMPRESSION_CCITTFAX3, COMPRESSION_CCITTFAX4}) {
    const std::string f = test::MakeBilevelTiffReference(w, h, rows, comp, 300);
    std::unique_ptr<Bitmap> b;
    ASSERT_EQ(Decode(f, b), Ok);
    EXPECT_EQ(b->GetPixelFormat(), PixelFormat1bppIndexed);
    EXPECT_EQ(b->GetWidth(), uint32_t(w));
    EXPECT_EQ(b->GetHeight(), uint32_t(h));
    EXPECT_EQ(b->GetHorizontalResolution(), 300);
    ASSERT_EQ(b->Palette().Count, 2u);
    EXPECT_EQ(b->Palette().Entries[0], 0xFFFFFFFFu);  // min-is-white: 0 is white
    EXPECT_EQ(b->Palette().Entries[1], 0xFF000000u);
    BitmapData d;
    ASSERT_EQ(b->LockBits(nullptr, ImageLockModeRead, PixelFormat1bppIndexed, &d), Ok);
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(d.Scan0) + y * d.Stride;
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(test::BitAt(row, 0, x, 0), test::BitAt(rows.data(), 7, x, y)) << x << "," << y;
    }
    b->UnlockBits(&d);
  }
}

TEST_F(ImageDecodeTest, ColourTiffIsThirtyTwoBit) {
  // Made with libtiff directly: an RGB file without alpha.
  const std::vector<uint8_t> rows = {10, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 150, 100};
  std::string file;
  {
    char name[] = "/tmp/vx-rgb-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    TIFF* tif = TIFFFdOpen(fd, name, "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 3);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
    std::vector<uint8_t> row(9);
    for (int y = 0; y < 2; ++y) {
      std::memcpy(row.data(), &rows[9 * y], 9);
      TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFClose(tif);
    FILE* in = std::fopen(name, "rb");
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) file.append(buf, n);
    std::fclose(in);
    std::remove(name);
  }
  std::unique_ptr<Bitmap> b;
  ASSERT_EQ(Decode(file, b), Ok);
  EXPECT_EQ(b->GetPixelFormat(), PixelFormat32bppARGB);
  Color c;
  b->GetPixel(0, 0, &c);
  EXPECT_EQ(c.GetValue(), 0xFF0A141Eu);
  b->GetPixel(2, 1, &c);
  EXPECT_EQ(c.GetValue(), 0xFFC89664u);
}

TEST_F(ImageDecodeTest, DamagedTiffGivesAStatus) {
  const std::string f = test::MakeBilevelTiffReference(40, 40, test::BilevelPattern(40, 40), COMPRESSION_CCITTFAX4);
  std::unique_ptr<Bitmap> b;
  EXPECT_EQ(Decode(f.substr(0, 6), b), GenericError);
  EXPECT_EQ(Decode(std::string("MM\0\x2A\0\0\0\x08\0\0", 10), b), GenericError);
  EXPECT_FALSE(b);
}

}  // namespace
}  // namespace vx::gdip
