// Loading and decoding images: dictionary entries, filters and their parameters, sample depths
// and colour spaces, and the limits on what a file may declare.
#include "images/ImageTestSupport.h"
#include "support/MessageCapture.h"
#include "support/ZlibCompress.h"

namespace vxtest {
namespace {

using vx::TLumarexStatus;
using vx::TMaskType;

class ImageParser : public ImageTest {
 protected:
  // The decoded bitmap's pixel, through the composition the image exports see.
  uint32_t Composed(vx::TImageParser& p, int x, int y) {
    p.ComposeBitmap();
    EXPECT_NE(p.FComposedBitmap, nullptr);
    return p.FComposedBitmap ? Pixel(p.FComposedBitmap.get(), x, y) : 0;
  }
};

TEST_F(ImageParser, DecodeArrayAndFilterForms) {
  auto inverted = Load("<< /Width 1 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray /Decode [1 0] >>", "\x80");
  EXPECT_EQ(inverted->FPhotoMetric, 0);
  auto plain = Load("<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [0 1] >>", "\x80");
  EXPECT_EQ(plain->FPhotoMetric, 1);
  // A single name and a one-element array are the same chain.
  const std::string data = ZlibCompress(std::string("\x10\x20", 2));
  auto name = Load("<< /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /FlateDecode >>", data);
  auto array = Load("<< /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter [/FlateDecode] >>", data);
  EXPECT_EQ(Composed(*name, 1, 0), 0xFF202020u);
  EXPECT_EQ(Composed(*array, 1, 0), 0xFF202020u);
}

TEST_F(ImageParser, ImageMaskWithoutDepthIsAOneBitStencil) {
  auto p = Load("<< /Width 8 /Height 1 /ImageMask true >>", "\x0F");
  EXPECT_EQ(p->FOwnMaskType, TMaskType::mtStencil);
  p->SetFillColor(vx::TARGBColorByte{255, 0, 0, 255});
  ASSERT_EQ(p->ComposeBitmap(), TLumarexStatus::lxOK);
  EXPECT_EQ(Pixel(p->FComposedBitmap.get(), 0, 0), 0xFF0000FFu);  // sample 0 paints in the fill colour
  EXPECT_EQ(Pixel(p->FComposedBitmap.get(), 7, 0) >> 24, 0u);     // sample 1 is transparent
}

TEST_F(ImageParser, SampleDepthsAndColourSpaces) {
  struct Case {
    const char* dict;
    std::string data;
    int x;
    uint32_t pixel;
  } cases[] = {
      {"/BitsPerComponent 2 /ColorSpace /DeviceGray /Width 4", "\x1B", 2, 0xFFAAAAAAu},
      {"/BitsPerComponent 4 /ColorSpace /DeviceGray /Width 2", "\x0F", 1, 0xFFFFFFFFu},
      // 16-bit samples take their high byte.
      {"/BitsPerComponent 16 /ColorSpace /DeviceGray /Width 2", std::string("\x40\xFF\x80\x00", 4), 1, 0xFF808080u},
      {"/BitsPerComponent 16 /ColorSpace /DeviceRGB /Width 1", std::string("\xFF\x01\x00\x02\x10\x03", 6), 0, 0xFFFF0010u},
      {"/BitsPerComponent 1 /ColorSpace /DeviceCMYK /Width 2", "\x80", 0, 0xFF00FFFFu},
      {"/BitsPerComponent 8 /ColorSpace /DeviceCMYK /Width 1 /Decode [1 0 1 0 1 0 1 0]", std::string("\xFF\xFF\xFF\xFF", 4), 0, 0xFFFFFFFFu},
      {"/BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] /Width 2", std::string("\x00\x01", 2), 1, 0xFF00FF00u},
      // A decode array on an Indexed space maps samples to other entries, clamped to the palette.
      {"/BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] /Width 2 /Decode [255 0]",
       std::string("\x00\xFF", 2), 0, 0xFF00FF00u},
      {"/BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] /Width 2 /Decode [255 0]",
       std::string("\x00\xFF", 2), 1, 0xFFFF0000u},
      {"/BitsPerComponent 2 /ColorSpace [/Indexed /DeviceRGB 3 <FF000000FF000000FFFFFFFF>] /Width 4 /Decode [3 0]",
       "\x1B", 1, 0xFF0000FFu},
  };
  for (const Case& c : cases) {
    auto p = Load(std::string("<< /Height 1 ") + c.dict + " >>", c.data);
    EXPECT_EQ(Composed(*p, c.x, 0), c.pixel) << c.dict;
  }
}

TEST_F(ImageParser, LabSamplesMapLightnessOverItsWholeRange) {
  // L* 50 (sample 128) is a middle grey, not near black.
  auto p = Load("<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/Lab << /WhitePoint [0.9505 1 1.089] >>] >>",
                std::string("\x80\x80\x80", 3));
  const uint32_t c = Composed(*p, 0, 0);
  EXPECT_GT((c >> 8) & 0xFF, 90u);
  EXPECT_LT((c >> 8) & 0xFF, 160u);
}

TEST_F(ImageParser, BadDecodeParmsValuesAreReportedAndTakeTheirDefault) {
  MessageCapture messages;
  const std::string data = ZlibCompress(std::string("\x11\x22", 2));
  auto p = Load("<< /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /FlateDecode "
                "/DecodeParms << /Columns 8.5 /Predictor /Up >> >>",
                data);
  EXPECT_TRUE(messages.Contains("Bad filter parameter /Columns"));
  EXPECT_TRUE(messages.Contains("Bad filter parameter /Predictor"));
  EXPECT_EQ(Composed(*p, 1, 0), 0xFF222222u);
}

TEST_F(ImageParser, DeclaredSizesBeyondThePixelBudgetFailWithAReport) {
  MessageCapture messages;
  TLumarexStatus status;
  auto p = Load("<< /Width 100000 /Height 100000 /BitsPerComponent 8 /ColorSpace /DeviceRGB >>", "abc", &status);
  EXPECT_NE(status, TLumarexStatus::lxOK);
  EXPECT_EQ(p->FGPBitmap, nullptr);
  EXPECT_FALSE(p->Loaded());
  EXPECT_TRUE(messages.Contains("Image too large"));
}

TEST_F(ImageParser, ZeroSizeAbortsBeforeTheFilters) {
  TLumarexStatus status;
  Load("<< /Width 0 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /FlateDecode >>", "xx", &status);
  EXPECT_EQ(status, TLumarexStatus::lxAborted);
}

TEST_F(ImageParser, FlateThenDctDecodesTheInflatedJpeg) {
  const std::string jpeg = GrayJpeg(16, 8, 0x60);
  auto p = Load("<< /Width 16 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter [/FlateDecode /DCTDecode] >>",
                ZlibCompress(jpeg));
  const uint32_t c = Composed(*p, 3, 3);
  EXPECT_NEAR(int(c & 0xFF), 0x60, 3);
}

}  // namespace
}  // namespace vxtest

namespace vxtest {
namespace {

TEST(ImageDrawing, InterpolationByScale) {
  struct Case {
    float sx, sy;
    int32_t width, bits;
    int32_t mode;
  } cases[] = {
      {1.0f, 1.0f, 10, 8, vx::gdip::InterpolationModeNearestNeighbor},
      {0.5f, 0.5f, 10, 1, vx::gdip::InterpolationModeHighQualityBicubic},
      {0.2f, 0.2f, 10, 8, vx::gdip::InterpolationModeBicubic},
      {0.5f, 0.5f, 10, 8, vx::gdip::InterpolationModeBilinear},
      {3.0f, 3.0f, 10, 8, vx::gdip::InterpolationModeNearestNeighbor},
      {0.5f, 0.5f, 1, 8, vx::gdip::InterpolationModeNearestNeighbor},  // one pixel wide
  };
  for (const Case& c : cases) {
    bool widen = false;
    EXPECT_EQ(vx::ImageInterpolationMode(c.sx, c.sy, c.width, 10, c.bits, widen), c.mode) << c.sx << " " << c.bits;
  }
  EXPECT_FLOAT_EQ(vx::CalcEdgeOverlap(0.1f), 0.4f);
  EXPECT_FLOAT_EQ(vx::CalcEdgeOverlap(3.0f), 0.75f);
  EXPECT_FLOAT_EQ(vx::CalcEdgeOverlap(1.0f), 0.0f);
}

TEST_F(ImageParser, NothingIsHandedOutBeforeCompositionAndTheResolutionIsKept) {
  auto p = Load("<< /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray >>", "\x10\x20");
  EXPECT_EQ(p->GetGpBitmap(), nullptr);
  p->ComposeBitmap();
  p->CalcRes(vx::TPDFMatrix{144, 0, 0, 72, 0, 0});
  p->CalcRes(vx::TPDFMatrix{2, 0, 0, 1, 0, 0});
  EXPECT_FLOAT_EQ(p->FResX, 1.0f);
  EXPECT_FLOAT_EQ(p->FResY, 1.0f);
  EXPECT_NE(p->GetGpBitmap(), nullptr);
}

}  // namespace
}  // namespace vxtest
