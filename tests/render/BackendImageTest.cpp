#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/render/BackendFixture.h"

using namespace vx;
using namespace vxtest;

namespace {

constexpr int kNearest = gdip::InterpolationModeNearestNeighbor;

// A straight-ARGB bitmap of the given pixels, row by row.
std::unique_ptr<gdip::Bitmap> Pixels(int w, int h, const std::vector<gdip::ARGB>& px) {
  auto b = std::make_unique<gdip::Bitmap>(w, h, gdip::PixelFormat32bppARGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, gdip::Color(px[size_t(y * w + x)]));
  return b;
}

class BackendImage : public vxtest::BackendTest {
 protected:
  TLumarexStatus Draw(gdip::Image* img, float ulx, float uly, float urx, float ury, float llx, float lly, int w,
                      int h, uint8_t alpha = 255, bool key = false, TARGBColorByte lo = {}, TARGBColorByte hi = {}) {
    return be->DrawGpImage(ulx, uly, urx, ury, llx, lly, alpha, img, w, h, key, lo, hi, kNearest);
  }
};

}  // namespace

TEST_F(BackendImage, BitmapLandsOnTheParallelogram) {
  auto img = Pixels(2, 2, {kRed, kGreen, kBlue, kWhite});
  ASSERT_EQ(Draw(img.get(), 10, 10, 30, 10, 10, 30, 2, 2), TLumarexStatus::lxOK);
  EXPECT_EQ(At(15, 15), kRed);
  EXPECT_EQ(At(25, 15), kGreen);
  EXPECT_EQ(At(15, 25), kBlue);
  EXPECT_EQ(At(25, 25), kWhite);
  EXPECT_EQ(At(35, 15), kNone);
  // A quarter turn: the image's x axis runs down, its y axis to the left.
  ASSERT_EQ(Draw(img.get(), 60, 40, 60, 60, 40, 40, 2, 2), TLumarexStatus::lxOK);
  EXPECT_EQ(At(55, 45), kRed);
  EXPECT_EQ(At(55, 55), kGreen);
  EXPECT_EQ(At(45, 45), kBlue);
  // Drawing leaves the default configuration in force.
  EXPECT_EQ(be->Graphics()->GetSmoothingMode(), gdip::SmoothingModeAntiAlias);
  EXPECT_EQ(be->Graphics()->GetInterpolationMode(), gdip::InterpolationModeDefault);
  EXPECT_EQ(be->Graphics()->GetPixelOffsetMode(), gdip::PixelOffsetModeHalf);
}

TEST_F(BackendImage, SourceLargerThanTheBitmapDrawsWhatExists) {
  auto img = Pixels(2, 2, {kRed, kRed, kRed, kRed});
  EXPECT_EQ(Draw(img.get(), 0, 0, 40, 0, 0, 40, 4, 4), TLumarexStatus::lxOK);
  EXPECT_EQ(At(10, 10), kRed);
  EXPECT_EQ(At(30, 30), kNone);
  EXPECT_EQ(Draw(img.get(), 0, 0, 40, 0, 0, 40, 0, 2), TLumarexStatus::lxOK);
  EXPECT_EQ(Draw(nullptr, 0, 0, 40, 0, 0, 40, 2, 2), TLumarexStatus::lxInvalidParameter);
}

TEST_F(BackendImage, ConstantAlphaAndColourKeyTogether) {
  struct Case {
    uint8_t alpha;
    bool key;
    gdip::ARGB red, green;  // what the red and the green pixel leave on white
  };
  constexpr gdip::ARGB kGreenish = 0xFF06F804;  // keyed by a range around green
  const Case cases[] = {
      {255, false, kRed, kGreenish},
      {128, false, 0xFFFF7F7F, 0xFF82FB81},
      {255, true, kRed, kWhite},
      {128, true, 0xFFFF7F7F, kWhite},  // the key holds under a constant alpha
      {0, false, kWhite, kWhite},
  };
  auto img = Pixels(2, 1, {kRed, kGreenish});
  for (const Case& c : cases) {
    Make(20, 10);
    FillAll(vxtest::kWhiteByte);
    ASSERT_EQ(Draw(img.get(), 0, 0, 20, 0, 0, 10, 2, 1, c.alpha, c.key, TARGBColorByte{0, 0, 240, 0},
                   TARGBColorByte{255, 10, 255, 10}),
              TLumarexStatus::lxOK);
    EXPECT_TRUE(Near(At(5, 5), c.red, 2)) << int(c.alpha) << ' ' << c.key;
    EXPECT_TRUE(Near(At(15, 5), c.green, 2)) << int(c.alpha) << ' ' << c.key;
  }
}

TEST_F(BackendImage, OutOfMemoryIsRetriedInThreeBands) {
  struct Case {
    int failures;  // drawing calls made to fail
    TLumarexStatus result;
    std::string bands;  // which thirds of the destination were drawn
  };
  const Case cases[] = {
      {0, TLumarexStatus::lxOK, "RGB"},
      {1, TLumarexStatus::lxOK, "RGB"},
      {2, TLumarexStatus::lxOutOfMemory, ".GB"},
      // A failed band is reported even when the last one succeeds.
      {3, TLumarexStatus::lxOutOfMemory, "..B"},
      {4, TLumarexStatus::lxOutOfMemory, "..."},
  };
  auto img = Pixels(2, 6, {kRed, kRed, kRed, kRed, kGreen, kGreen, kGreen, kGreen, kBlue, kBlue, kBlue, kBlue});
  for (const Case& c : cases) {
    Make(40, 50);
    be->SetInterpolationMode(gdip::InterpolationModeHighQualityBicubic);
    gdip::InjectDrawFailures(c.failures);
    EXPECT_EQ(Draw(img.get(), 10, 10, 30, 10, 10, 40, 2, 6), c.result) << c.failures;
    gdip::InjectDrawFailures(0);
    std::string bands;
    const gdip::ARGB colours[3] = {kRed, kGreen, kBlue};
    const char names[3] = {'R', 'G', 'B'};
    for (int k = 0; k < 3; ++k) bands += At(20, 15 + 10 * k) == colours[k] ? names[k] : '.';
    EXPECT_EQ(bands, c.bands) << c.failures;
    // Seams between the bands leave no gap.
    if (c.failures == 1) {
      EXPECT_EQ(Column(20, 9, 41, kNone), "#" + std::string(30, '.') + "#");
    }
    EXPECT_EQ(be->Graphics()->GetInterpolationMode(), gdip::InterpolationModeDefault);
    EXPECT_EQ(be->Graphics()->GetPixelOffsetMode(), gdip::PixelOffsetModeHalf);
  }
}

TEST_F(BackendImage, DevicePixelDrawKeepsTheBackEndsInterpolationAndMatrix) {
  auto img = Pixels(2, 2, {kRed, kGreen, kBlue, kWhite});
  be->SetTransformationMatrix(2, 0, 0, 2, 0, 0);
  be->SetInterpolationMode(gdip::InterpolationModeHighQualityBicubic);
  be->DrawGPBitmapNoScale(img.get(), TRectF{0, 0, 4, 4}, TRectF{0, 0, 2, 2}, kNearest);
  EXPECT_EQ(Row(1, 0, 6), "##....");
  EXPECT_EQ(At(3, 3), kWhite);
  EXPECT_EQ(be->Graphics()->GetInterpolationMode(), gdip::InterpolationModeHighQualityBicubic);
  be->FillRectangle(vxtest::kRedByte, TRectF{10, 0, 11, 1});  // under the stored 2x again
  EXPECT_EQ(Row(0, 18, 24), "..##..");
}

TEST_F(BackendImage, RecordedMetafileDrawsBackAsAnImage) {
  TGPMetafileRecorder rec(TGPRectF(0, 0, 20, 10), gdip::EmfTypeEmfPlusDual);
  ASSERT_EQ(rec.GetLastStatus(), gdip::Ok);
  EXPECT_EQ(rec.GetWidth(), 20u);
  {
    // A glyph surface: y up, one unit a pixel, the box filling the frame.
    TGDIPRendering glyph;
    glyph.INITGdipGraphicWithGPImage(&rec);
    ASSERT_NE(glyph.Graphics(), nullptr);
    glyph.SetTransformationMatrix(1, 0, 0, -1, 0, 10);
    glyph.SetSmoothingMode(gdip::SmoothingModeNone);
    glyph.FillRectangle(vxtest::kRedByte, TRectF{0, 0, 10, 10});
    glyph.FillRectangle(vxtest::kBlueByte, TRectF{10, 0, 20, 5});  // lower half of the right side
  }  // the recording is complete once its back end is gone
  ASSERT_EQ(Draw(&rec, 10, 10, 50, 10, 10, 30, 20, 10), TLumarexStatus::lxOK);
  EXPECT_EQ(At(20, 20), kRed);
  EXPECT_EQ(At(40, 25), kBlue);
  EXPECT_EQ(At(40, 15), kNone);
  EXPECT_EQ(At(55, 20), kNone);
}

TEST_F(BackendImage, RecorderFramesAlwaysHaveASize) {
  TGPMetafileRecorder flat(TGPRectF(5, 5, 0, -3), gdip::EmfTypeEmfPlusDual);
  EXPECT_EQ(flat.GetLastStatus(), gdip::Ok);
  EXPECT_EQ(flat.GetWidth(), 1u);
  EXPECT_EQ(flat.GetHeight(), 3u);
  {
    TGDIPRendering glyph;
    glyph.INITGdipGraphicWithGPImage(&flat);
    glyph.FillRectangle(vxtest::kRedByte, TRectF{0, 0, 100, 100});
  }
  EXPECT_EQ(Draw(&flat, 0, 0, 10, 0, 0, 10, 1, 3), TLumarexStatus::lxOK);

  TGPMetafileRecorder huge(TGPRectF(0, 0, 1e30f, 1e30f), gdip::EmfTypeEmfPlusDual);
  EXPECT_EQ(huge.GetLastStatus(), gdip::Ok);
  EXPECT_LE(huge.GetWidth(), 4194304u);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  TGPMetafileRecorder broken(TGPRectF(0, 0, nan, 10), gdip::EmfTypeEmfPlusDual);
  EXPECT_EQ(broken.GetLastStatus(), gdip::InvalidParameter);
  TGPMetafileRecorder wrongType(TGPRectF(0, 0, 10, 10), 9);
  EXPECT_EQ(wrongType.GetLastStatus(), gdip::InvalidParameter);
  TGDIPRendering none;
  none.INITGdipGraphicWithGPImage(&broken);
  EXPECT_EQ(none.Graphics(), nullptr);
  none.FillRectangle(vxtest::kRedByte, TRectF{0, 0, 1, 1});  // nothing to draw on: nothing happens
  EXPECT_NE(Draw(&broken, 0, 0, 10, 0, 0, 10, 10, 10), TLumarexStatus::lxOK);
}

TEST_F(BackendImage, ImageTooTallForOneDrawSucceedsInBands) {
  // 40,000 rows: more than one source surface may hold, a third of it fits.
  const int h = 40000;
  gdip::Bitmap tall(1, h, gdip::PixelFormat32bppPARGB);
  ASSERT_TRUE(tall.IsValid());
  gdip::BitmapData d;
  ASSERT_EQ(tall.LockBits(nullptr, gdip::ImageLockModeWrite, gdip::PixelFormat32bppPARGB, &d), gdip::Ok);
  for (int y = 0; y < h; ++y) {
    const gdip::ARGB c = y < h / 3 ? kRed : y < 2 * h / 3 ? kGreen : kBlue;
    std::memcpy(static_cast<uint8_t*>(d.Scan0) + size_t(y) * size_t(d.Stride), &c, 4);
  }
  tall.UnlockBits(&d);
  const TGPPointF whole[3] = {TGPPointF(10, 10), TGPPointF(20, 10), TGPPointF(10, 40)};
  ASSERT_EQ(be->Graphics()->DrawImage(&tall, whole, 3, 0, 0, 1, float(h), gdip::UnitPixel), gdip::OutOfMemory);
  EXPECT_EQ(Draw(&tall, 10, 10, 20, 10, 10, 40, 1, h), TLumarexStatus::lxOK);
  EXPECT_EQ(At(15, 15), kRed);
  EXPECT_EQ(At(15, 25), kGreen);
  EXPECT_EQ(At(15, 35), kBlue);
}
