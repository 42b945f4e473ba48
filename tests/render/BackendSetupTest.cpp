#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/render/BackendFixture.h"

using namespace vx;
using namespace vxtest;

namespace {

class BackendSetup : public GdipTest {};

void ExpectDefaultConfiguration(const TGPGraphics& g) {
  EXPECT_EQ(g.GetSmoothingMode(), gdip::SmoothingModeAntiAlias);
  EXPECT_EQ(g.GetTextRenderingHint(), gdip::TextRenderingHintSingleBitPerPixel);
  EXPECT_EQ(g.GetInterpolationMode(), gdip::InterpolationModeDefault);
  EXPECT_EQ(g.GetPixelOffsetMode(), gdip::PixelOffsetModeHalf);
  EXPECT_EQ(g.GetCompositingQuality(), gdip::CompositingQualityAssumeLinear);
  EXPECT_EQ(g.GetPageUnit(), gdip::UnitPixel);
}

}  // namespace

TEST_F(BackendSetup, NewBackEndState) {
  TGDIPRendering be;
  EXPECT_EQ(be.Graphics(), nullptr);
  EXPECT_EQ(be.FillColor().Alpha, 255);
  EXPECT_EQ(be.StrokeColor().Red, 0);
  EXPECT_EQ(be.LineWidth(), 0);
  EXPECT_FALSE(be.HasDashArray());
  EXPECT_EQ(be.GetTransformationMatrix(), IdentityMatrix);
  EXPECT_EQ(be.CurrentPath().GetFillMode(), gdip::FillModeAlternate);
  // Without a graphics every call is harmless.
  be.FillPath();
  be.StrokePath(1, 1);
  be.SetClippingPath(gdip::FillModeWinding);
  be.ResetPath();
  TRectF r;
  EXPECT_FALSE(be.GetCurrentClipRect(r));
  EXPECT_EQ(be.DrawGpImage(0, 0, 1, 0, 0, 1, 255, nullptr, 1, 1, false, {}, {}, 0),
            TLumarexStatus::lxInvalidParameter);
}

TEST_F(BackendSetup, OnAnImage) {
  gdip::Bitmap bmp(8, 8, gdip::PixelFormat32bppPARGB);
  {
    TGDIPRendering be;
    be.INITGdipGraphicWithGPImage(&bmp);
    ASSERT_NE(be.Graphics(), nullptr);
    ExpectDefaultConfiguration(*be.Graphics());
    be.FillRectangle(kRedByte, TRectF{0, 0, 8, 8});
  }
  EXPECT_EQ(Probe(bmp, 4, 4), kRed);
  gdip::Bitmap indexed(8, 8, gdip::PixelFormat8bppIndexed);
  TGDIPRendering none;
  none.INITGdipGraphicWithGPImage(&indexed);
  EXPECT_EQ(none.Graphics(), nullptr);
}

TEST_F(BackendSetup, OnADeviceContext) {
  std::vector<uint8_t> pixels(8 * 8 * 4, 0);
  gdip::HDC dc = gdip::CreateDCForBuffer(pixels.data(), 8, 8, 32);
  ASSERT_NE(dc, nullptr);
  {
    TGDIPRendering be;
    be.INITGdipGraphicFromCanvas(dc);
    ASSERT_NE(be.Graphics(), nullptr);
    ExpectDefaultConfiguration(*be.Graphics());
    be.FillRectangle(kBlueByte, TRectF{0, 0, 8, 8});
  }
  uint32_t px;
  std::memcpy(&px, pixels.data() + (3 * 8 + 3) * 4, 4);
  EXPECT_EQ(px, kBlue);  // premultiplied B, G, R, A: opaque blue reads the same
  gdip::DeleteDC(dc);
}

TEST_F(BackendSetup, OnTheCallersGraphicsWhichStaysTheCallers) {
  gdip::Bitmap bmp(8, 8, gdip::PixelFormat32bppPARGB);
  gdip::Graphics g(&bmp);
  {
    TGDIPRendering be;
    be.INITGdipGraphicFromGPGraphics(&g);
    ASSERT_EQ(be.Graphics(), &g);
    ExpectDefaultConfiguration(g);
  }
  gdip::SolidBrush red{gdip::Color(kRed)};
  EXPECT_EQ(g.FillRectangle(&red, 0.0f, 0.0f, 8.0f, 8.0f), gdip::Ok);
  EXPECT_EQ(Probe(bmp, 2, 2), kRed);
}

TEST_F(BackendSetup, LineStyleSetters) {
  TGDIPRendering be;
  be.SetLineDash({1, 2, 3}, 4, 0.5f);
  EXPECT_TRUE(be.HasDashArray());
  EXPECT_EQ(be.LineDashArray(), (TSingleDynArray{0.5f, 1, 1.5f}));
  EXPECT_EQ(be.LineDashPhase(), 2);
  be.SetOverPrintMode(1);
  EXPECT_EQ(be.OverPrintMode(), 1);
  be.SetFillMode(gdip::FillModeWinding);
  EXPECT_EQ(be.CurrentPath().GetFillMode(), gdip::FillModeWinding);
}
