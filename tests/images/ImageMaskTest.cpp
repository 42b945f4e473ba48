// Masks of images: soft masks, explicit masks, colour keys, and image and mask of different sizes.
#include "images/ImageTestSupport.h"
#include "support/MessageCapture.h"

namespace vxtest {
namespace {

using vx::TMaskType;

class ImageMasks : public ImageTest {
 protected:
  // The composed image's alpha at (x, y).
  uint32_t Alpha(vx::TImageParser& p, int x, int y) {
    p.ComposeBitmap();
    EXPECT_NE(p.FComposedBitmap, nullptr);
    return p.FComposedBitmap ? Pixel(p.FComposedBitmap.get(), x, y) >> 24 : 0;
  }
};

TEST_F(ImageMasks, SoftMaskSamplesAreTheAlphaWhateverTheImageDepth) {
  docs.AddStream(20, "<< /Width 4 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray >>",
                 std::string("\x00\x40\x80\xFF", 4));
  docs.AddStream(21, "<< /Width 4 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray >>", "\xA0");
  docs.AddStream(22, "<< /Width 4 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [1 0] >>",
                 std::string("\x00\x40\x80\xFF", 4));
  struct Case {
    const char* image;
    std::string data;
    int mask;
    std::vector<uint32_t> alpha;
  } cases[] = {
      {"/BitsPerComponent 8 /ColorSpace /DeviceRGB", std::string(12, '\x7F'), 20, {0, 0x40, 0x80, 0xFF}},
      {"/BitsPerComponent 1 /ColorSpace /DeviceGray", "\x50", 20, {0, 0x40, 0x80, 0xFF}},  // 1-bit image
      {"/BitsPerComponent 8 /ColorSpace /DeviceGray", std::string(4, '\x10'), 21, {0xFF, 0, 0xFF, 0}},  // 1-bit mask
      {"/BitsPerComponent 8 /ColorSpace /DeviceGray", std::string(4, '\x10'), 22, {0xFF, 0xBF, 0x7F, 0}},
  };
  for (const Case& c : cases) {
    auto p = Load("<< /Width 4 /Height 1 " + std::string(c.image) + " /SMask " + std::to_string(c.mask) + " 0 R >>",
                  c.data);
    EXPECT_EQ(p->FOwnMaskType, TMaskType::mtSoft);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Alpha(*p, x, 0), c.alpha[size_t(x)]) << c.image << " mask " << c.mask << " x " << x;
  }
}

TEST_F(ImageMasks, ExplicitMaskIsOpaqueWhereItsSampleIsZero) {
  docs.AddStream(20, "<< /Width 4 /Height 1 /ImageMask true >>", "\x50");
  docs.AddStream(21, "<< /Width 4 /Height 1 /ImageMask true /BitsPerComponent 1 /Decode [1 0] >>", "\x50");
  for (int mask : {20, 21}) {
    auto p = Load("<< /Width 4 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Mask " + std::to_string(mask) +
                      " 0 R >>",
                  std::string(4, '\x33'));
    EXPECT_EQ(p->FOwnMaskType, TMaskType::mtExplicit);
    const uint32_t zero = mask == 20 ? 0xFF : 0;  // samples 0 1 0 1
    EXPECT_EQ(Alpha(*p, 0, 0), zero);
    EXPECT_EQ(Alpha(*p, 1, 0), 0xFF - zero);
    EXPECT_EQ(Pixel(p->FComposedBitmap.get(), 2, 0) & 0xFFFFFF, 0x333333u);
  }
}

TEST_F(ImageMasks, ColourKeysCompareSamples) {
  struct Case {
    const char* dict;
    std::string data;
    std::vector<uint32_t> alpha;  // of the first pixels
  } cases[] = {
      {"/BitsPerComponent 8 /ColorSpace /DeviceGray /Width 3 /Mask [16 32]", std::string("\x10\x20\x21", 3), {0, 0, 0xFF}},
      {"/BitsPerComponent 4 /ColorSpace /DeviceRGB /Width 2 /Mask [15 15 0 1 0 0]", std::string("\xF1\x00\xF0", 3), {0, 0xFF}},
      {"/BitsPerComponent 8 /ColorSpace /DeviceCMYK /Width 2 /Mask [0 0 0 0 0 0 200 255]", std::string("\x00\x00\x00\xF0\x00\x00\x00\x10", 8), {0, 0xFF}},
      {"/BitsPerComponent 2 /ColorSpace [/Indexed /DeviceRGB 3 <000000FF000000FF000000FF>] /Width 4 /Mask [3 3]", "\x1B", {0xFF, 0xFF, 0xFF, 0}},
  };
  for (const Case& c : cases) {
    auto p = Load(std::string("<< /Height 1 ") + c.dict + " >>", c.data);
    EXPECT_EQ(p->FOwnMaskType, TMaskType::mtColorKey) << c.dict;
    for (size_t x = 0; x < c.alpha.size(); ++x) EXPECT_EQ(Alpha(*p, int(x), 0), c.alpha[x]) << c.dict << " x " << x;
  }
}

// A colour key on a depth the builders do not draw reads nothing: the rows of such samples are
// not Width x components samples long.
TEST_F(ImageMasks, ColourKeyOnAnUndrawnDepthReadsNoSamples) {
  MessageCapture messages;
  auto p = Load("<< /Width 64 /Height 2 /BitsPerComponent 12 /ColorSpace /DeviceRGB /Mask [0 0 0 0 0 0] >>",
                std::string(128, '\0'));
  EXPECT_TRUE(p->FKeyAlpha.empty());
  EXPECT_EQ(p->FGPBitmap, nullptr);
}

// Colours blended with the soft mask's /Matte come out as they were before the blend; opaque
// and fully transparent pixels keep theirs.
TEST_F(ImageMasks, SoftMaskMatteIsTakenOutOfTheColours) {
  docs.AddStream(20, "<< /Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Matte [1 1 1] >>",
                 std::string("\x80\xFF\x00", 3));
  auto p = Load("<< /Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask 20 0 R >>",
                std::string("\xFF\x80\x80\x10\x20\x30\x40\x50\x60", 9));
  ASSERT_EQ(p->ComposeBitmap(), vx::TLumarexStatus::lxOK);
  const uint32_t c = Pixel(p->FComposedBitmap.get(), 0, 0);
  EXPECT_EQ(c >> 24, 0x80u);
  EXPECT_EQ((c >> 16) & 0xFF, 0xFFu);
  EXPECT_LE((c >> 8) & 0xFF, 2u);
  EXPECT_LE(c & 0xFF, 2u);
  EXPECT_EQ(Pixel(p->FComposedBitmap.get(), 1, 0), 0xFF102030u);
  EXPECT_EQ(Pixel(p->FComposedBitmap.get(), 2, 0) & 0xFFFFFFu, 0x405060u);
}

TEST_F(ImageMasks, AMaskWithoutABitmapLeavesTheImageUnmasked) {
  MessageCapture messages;
  docs.AddStream(20, "<< /Width 2 /Height 1 /BitsPerComponent 3 /ColorSpace /DeviceGray >>", "\x00\x00");
  auto p = Load("<< /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /SMask 20 0 R >>", "\x80\x80");
  EXPECT_EQ(Alpha(*p, 0, 0), 0xFFu);
  EXPECT_EQ(Alpha(*p, 1, 0), 0xFFu);
}

TEST_F(ImageMasks, ImageAndMaskMeetAtTheLargerSizeWithEveryRowAndColumnFilled) {
  docs.AddStream(20, "<< /Width 4 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray >>",
                 std::string("\x10\x20\x30\x40\x50\x60\x70\x80", 8));
  auto p = Load("<< /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask 20 0 R >>",
                std::string("\xFF\x00\x00\x00\x00\xFF", 6));
  ASSERT_EQ(p->ComposeBitmap(), vx::TLumarexStatus::lxOK);
  ASSERT_EQ(p->FComposedBitmap->GetWidth(), 4u);
  ASSERT_EQ(p->FComposedBitmap->GetHeight(), 2u);
  EXPECT_EQ(Pixel(p->FComposedBitmap.get(), 0, 0), 0x10FF0000u);
  EXPECT_EQ(Pixel(p->FComposedBitmap.get(), 3, 1), 0x800000FFu);  // the last column and row: image and mask
}

TEST_F(ImageMasks, JpegLargerThanItsDictionarySaysComposesAtItsRealSize) {
  docs.AddStream(20, "<< /Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray >>", std::string(16, '\x80'));
  auto p = Load("<< /Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode /SMask 20 0 R >>",
                Jpeg(32, 16, 0, 0, 255, true));
  ASSERT_EQ(p->ComposeBitmap(), vx::TLumarexStatus::lxOK);
  EXPECT_EQ(p->FComposedBitmap->GetWidth(), 32u);
  EXPECT_EQ(p->FComposedBitmap->GetHeight(), 16u);
  EXPECT_EQ(Pixel(p->FComposedBitmap.get(), 31, 15) >> 24, 0x80u);
}

}  // namespace
}  // namespace vxtest
