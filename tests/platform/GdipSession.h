// Keeps the drawing layer started for the duration of a test.
#pragma once

#include <gtest/gtest.h>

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

}  // namespace vxtest
