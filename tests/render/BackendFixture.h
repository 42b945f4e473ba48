// A drawing back end on a transparent premultiplied bitmap, read back through LockBits.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "render/uGDIPDrawing.h"
#include "tests/platform/GdipProbe.h"
#include "tests/platform/GdipSession.h"

namespace vxtest {

inline constexpr vx::TARGBColorByte kRedByte{255, 255, 0, 0};
inline constexpr vx::TARGBColorByte kGreenByte{255, 0, 255, 0};
inline constexpr vx::TARGBColorByte kBlueByte{255, 0, 0, 255};
inline constexpr vx::TARGBColorByte kWhiteByte{255, 255, 255, 255};

class BackendTest : public GdipTest {
 protected:
  // A W x H canvas; crisp edges unless told otherwise, so that pixels can be counted.
  void Make(int w, int h, bool crisp = true) {
    be.reset();
    bmp = std::make_unique<vx::gdip::Bitmap>(w, h, vx::gdip::PixelFormat32bppPARGB);
    ASSERT_EQ(bmp->GetLastStatus(), vx::gdip::Ok);
    be = std::make_unique<vx::TGDIPRendering>();
    be->INITGdipGraphicWithGPImage(bmp.get());
    ASSERT_NE(be->Graphics(), nullptr);
    if (crisp) be->SetSmoothingMode(vx::gdip::SmoothingModeNone);
  }
  void SetUp() override {
    GdipTest::SetUp();
    Make(64, 64);
  }
  void TearDown() override {
    be.reset();
    bmp.reset();
    GdipTest::TearDown();
  }

  vx::gdip::ARGB At(int x, int y) { return Probe(*bmp, x, y); }
  std::string Row(int y, int x0, int x1, vx::gdip::ARGB on = kRed) { return RowPicture(*bmp, y, x0, x1, on); }
  std::string Column(int x, int y0, int y1, vx::gdip::ARGB on = kRed) { return ColumnPicture(*bmp, x, y0, y1, on); }
  // Painted pixels (alpha above zero) in a column or row.
  int PaintedInColumn(int x) {
    int n = 0;
    for (int y = 0; y < int(bmp->GetHeight()); ++y) n += (At(x, y) >> 24) != 0;
    return n;
  }
  int PaintedInRow(int y) {
    int n = 0;
    for (int x = 0; x < int(bmp->GetWidth()); ++x) n += (At(x, y) >> 24) != 0;
    return n;
  }
  // A closed rectangle figure through the path operations.
  void RectPath(float x0, float y0, float x1, float y1) {
    be->BeginSubPath(x0, y0);
    be->AddLineToPath(x1, y0);
    be->AddLineToPath(x1, y1);
    be->AddLineToPath(x0, y1);
    be->ClosePath();
  }
  void FillAll(vx::TARGBColorByte c = kRedByte) {
    be->SetFillColor(c);
    RectPath(-1000, -1000, 1000, 1000);
    be->FillPath();
    be->ResetPath();
  }

  std::unique_ptr<vx::gdip::Bitmap> bmp;
  std::unique_ptr<vx::TGDIPRendering> be;
};

}  // namespace vxtest
