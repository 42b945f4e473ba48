// The image exports over the page image list, with a stand-in extraction pass.
#include <gtest/gtest.h>

#include <stdexcept>

#include "api/uvexlarion.h"
#include "core/uPages.h"

namespace vx {
namespace {

// An image of the list: a fake bitmap pointer and a resolution.
class FakeImage : public TPageImageObject {
 public:
  FakeImage(int tag, float rx, float ry) : tag_(tag), rx_(rx), ry_(ry) {}
  void* GetGpBitmap() override { return &tag_; }
  float ResX() const override { return rx_; }
  float ResY() const override { return ry_; }

 private:
  int tag_;
  float rx_, ry_;
};

class ImageExports : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetPageImagePass([this](TPDFDocument&, TPages& pages) {
      ++passes_;
      if (fail_) throw std::runtime_error("broken image");
      for (int i = 0; i < pages.PageNo(); ++i)  // page N lists N images
        pages.AddImage(std::make_unique<FakeImage>(i, 72.0f * (i + 1), 96.0f),
                       std::to_string(i + 10) + " 0 R");
      pages.SetImageExtracted(true);
    });
    h_ = VEXLARION_LoadFromFileW2(u"tests/data/sample.pdf");
    ASSERT_NE(h_, nullptr);
  }
  void TearDown() override {
    VEXLARION_Close(h_);
    SetPageImagePass(std::move(previous_));
  }

  TPageImagePass previous_;
  VXL_HANDLE h_ = nullptr;
  int passes_ = 0;
  bool fail_ = false;
};

TEST_F(ImageExports, CountImagesAndResolutionOfTheSelectedPage) {
  EXPECT_EQ(VEXLARION_GetImageCount(h_), 1);  // page 1 selected on demand
  ASSERT_EQ(VEXLARION_SelectPage2(h_, 3), 1);
  EXPECT_EQ(VEXLARION_GetImageCount(h_), 3);
  EXPECT_EQ(VEXLARION_GetImageCount(h_), 3);
  EXPECT_EQ(passes_, 2);  // once per page

  GpBitmap* second = VEXLARION_GetImage(h_, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(*reinterpret_cast<int*>(second), 1);
  EXPECT_EQ(VEXLARION_GetImage(h_, 3), nullptr);
  EXPECT_EQ(VEXLARION_GetImage(h_, -1), nullptr);

  float x = 0, y = 0;
  VEXLARION_GetImageResolution(h_, 2, &x, &y);
  EXPECT_EQ(x, 216.0f);
  EXPECT_EQ(y, 96.0f);
  x = y = -5;
  VEXLARION_GetImageResolution(h_, 3, &x, &y);
  EXPECT_EQ(x, -5.0f);
  EXPECT_EQ(y, -5.0f);
}

// The first image call on a page runs the pass, whichever call it is.
TEST_F(ImageExports, GetImageRunsThePass) {
  ASSERT_EQ(VEXLARION_SelectPage2(h_, 2), 1);
  EXPECT_NE(VEXLARION_GetImage(h_, 1), nullptr);
  EXPECT_EQ(passes_, 1);
}

// A pass that throws: no images, outputs untouched, and the next call tries again.
TEST_F(ImageExports, FailedPassRunsAgain) {
  fail_ = true;
  EXPECT_EQ(VEXLARION_GetImageCount(h_), 0);
  EXPECT_EQ(VEXLARION_GetImage(h_, 0), nullptr);
  float x = 3, y = 4;
  VEXLARION_GetImageResolution(h_, 0, &x, &y);
  EXPECT_EQ(x, 3.0f);
  EXPECT_EQ(y, 4.0f);
  EXPECT_EQ(passes_, 3);
  fail_ = false;
  EXPECT_EQ(VEXLARION_GetImageCount(h_), 1);
  EXPECT_EQ(passes_, 4);
}

}  // namespace
}  // namespace vx
