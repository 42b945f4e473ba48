// Keeps the drawing layer started for the duration of a test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/gdiplus/GdiPlus.h"

namespace vxtest {

class GdipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::gdip::GdiplusStartupInput in;
    ASSERT_EQ(vx::gdip::GdiplusStartup(&token_, &in, nullptr), vx::gdip::Ok);
  }
  void TearDown() override { vx::gdip::GdiplusShutdown(token_); }

 private:
  uintptr_t token_ = 0;
};

// A bitmap with a graphics on it: crisp edges, cairo's own pixel model, nearest sampling.
class GdipCanvasTest : public GdipTest {
 protected:
  void Make(int w, int h, vx::gdip::PixelFormat f = vx::gdip::PixelFormat32bppPARGB) {
    g.reset();
    bmp = std::make_unique<vx::gdip::Bitmap>(w, h, f);
    ASSERT_EQ(bmp->GetLastStatus(), vx::gdip::Ok);
    g = std::make_unique<vx::gdip::Graphics>(bmp.get());
    ASSERT_EQ(g->GetLastStatus(), vx::gdip::Ok);
    g->SetSmoothingMode(vx::gdip::SmoothingModeNone);
    g->SetPixelOffsetMode(vx::gdip::PixelOffsetModeHalf);
    g->SetInterpolationMode(vx::gdip::InterpolationModeNearestNeighbor);
  }
  void TearDown() override {
    g.reset();
    bmp.reset();
    GdipTest::TearDown();
  }
  std::unique_ptr<vx::gdip::Bitmap> bmp;
  std::unique_ptr<vx::gdip::Graphics> g;
};

}  // namespace vxtest
