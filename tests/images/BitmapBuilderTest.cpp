// The bitmap builders: sample rows into bitmaps, and codec images into bitmaps.
#include "images/ImageTestSupport.h"
#include "images/uBitmapBuilder.h"
#include "support/MessageCapture.h"

namespace vxtest {
namespace {

using vx::gdip::Bitmap;

class BitmapBuilders : public ImageTest {};

// Samples are packed from the high bit down and widened to the full byte range: a 4-bit sample is
// multiplied by 17, so 8 becomes 0x88 and F becomes 0xFF.
TEST_F(BitmapBuilders, RgbSamplesOfEveryDepth) {
  struct Case {
    int bits;
    std::string data;
    uint32_t first, second;
  };
  const Case cases[] = {
      {8, std::string("\xFF\0\0\0\0\xFF", 6), 0xFFFF0000u, 0xFF0000FFu},
      {1, std::string("\xE0", 1), 0xFFFFFFFFu, 0},  // width 1: the first three bits set
      {4, std::string("\xF0\x0F\x80", 3), 0xFFFF0000u, 0xFFFF8800u},  // samples F 0 0, F 8 0
  };
  for (const Case& c : cases) {
    // Three 1-bit samples fill one pixel from a single byte, so that case has no second pixel and
    // its second value goes unchecked.
    const int width = c.bits == 1 ? 1 : 2;
    Bitmap b(width, 1, vx::gdip::PixelFormat24bppRGB);
    vx::Build24BppImageFromPDFData(c.data, &b, width, 1, c.bits);
    EXPECT_EQ(Pixel(&b, 0, 0), c.first) << c.bits;
    if (width == 2) {
      EXPECT_EQ(Pixel(&b, 1, 0), c.second) << c.bits;
    }
  }
}

TEST_F(BitmapBuilders, TwoBitSamplesBecomeIndexBytes) {
  Bitmap b(5, 1, vx::gdip::PixelFormat8bppIndexed);
  // 0x1B is 00 01 10 11, giving 0, 1, 2, 3; the fifth sample comes from the top bits of the second
  // byte. The values stay unscaled because they are palette indices.
  vx::Build8BppBitmapFromPDFData(std::string("\x1B\x00", 2), "", false, 2, 1, 5, &b);
  const uint8_t* row = b.Bits();
  EXPECT_EQ(std::vector<int>(row, row + 5), (std::vector<int>{0, 1, 2, 3, 0}));
}

TEST_F(BitmapBuilders, DataOneByteShortIsReportedAndLeavesTheBitmapBlank) {
  MessageCapture messages;
  Bitmap rgb(2, 1, vx::gdip::PixelFormat24bppRGB);
  // Two RGB pixels need 6 bytes. The first pixel's three bytes are present and white, so finding
  // it black below shows that nothing was copied before the length was refused.
  vx::Build24BppImageFromPDFData(std::string(5, '\xFF'), &rgb, 2, 1, 8);
  EXPECT_TRUE(messages.Contains("Build24BppImageFromPDFData: Invalid length for input data."));
  EXPECT_EQ(Pixel(&rgb, 0, 0), 0xFF000000u);
  Bitmap mono(8, 2, vx::gdip::PixelFormat1bppIndexed);
  // Two rows of 8 pixels need 2 bytes; one is given.
  vx::Build1BppBitmapFromPDFData(std::string(1, '\xFF'), 1, "", false, &mono, 1, 8, 2);
  EXPECT_TRUE(messages.Contains("Build1BppBitmapFromPDFData: Invalid length for input data."));
}

TEST_F(BitmapBuilders, OneBitPaletteFollowsThePhotometricSense) {
  for (int photometric : {0, 1}) {
    Bitmap b(8, 1, vx::gdip::PixelFormat1bppIndexed);
    // 0x0F makes the left four samples 0 and the right four 1, so pixels 0 and 7 show both palette
    // entries.
    vx::Build1BppBitmapFromPDFData(std::string(1, '\x0F'), 1, "", false, &b, photometric, 8, 1);
    // Sample 0 is black unless the decode array inverts it.
    EXPECT_EQ(Pixel(&b, 0, 0), photometric ? 0xFF000000u : 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(&b, 7, 0), photometric ? 0xFFFFFFFFu : 0xFF000000u);
  }
}

TEST_F(BitmapBuilders, CodecImagesByChannelsAndMode) {
  // The first pixel has no ink, the second only full K.
  vx::TSingleImage cmyk{2, 1, 4, {0, 0, 0, 0, 0, 0, 0, 255}};
  auto plain = vx::CreateGpBitmapFromSingleImage(cmyk, 1);
  EXPECT_EQ(Pixel(plain.get(), 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(plain.get(), 1, 0), 0xFF000000u);
  // Mode 2 reads the same bytes inverted: four zeros become full ink, hence black.
  auto inverted = vx::CreateGpBitmapFromSingleImage(cmyk, 2);
  EXPECT_EQ(Pixel(inverted.get(), 0, 0), 0xFF000000u);
  // Four raw channels in a premultiplied bitmap: no colour value above its alpha.
  vx::TSingleImage rgba{1, 1, 4, {200, 150, 100, 50}};
  auto raw = vx::CreateGpBitmapFromSingleImage(rgba, 0);
  const uint8_t* p = raw->Bits();
  EXPECT_LE(p[0], p[3]);
  EXPECT_LE(p[1], p[3]);
  EXPECT_LE(p[2], p[3]);
  MessageCapture messages;
  EXPECT_EQ(vx::CreateGpBitmapFromSingleImage(vx::TSingleImage{1, 1, 2, {1, 2}}, 0), nullptr);
  EXPECT_TRUE(messages.Contains("CreateGpBitmapFromSingleImage: Unsupported Pixel Format."));
}

}  // namespace
}  // namespace vxtest
