#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/InMemoryDocument.h"

namespace vx {
namespace {

using vxtest::InMemoryDocument;

// Stands in for a decoded image; counts the ones alive.
class FakeImage : public TPageImageObject {
 public:
  FakeImage(int* alive, float res) : alive_(alive), res_(res) { ++*alive_; }
  ~FakeImage() override { --*alive_; }
  void* GetGpBitmap() override { return this; }
  float ResX() const override { return res_; }
  float ResY() const override { return res_ * 2; }

 private:
  int* alive_;
  float res_;
};

// Installs a pass for the life of the object and restores the previous one after.
class PassGuard {
 public:
  explicit PassGuard(TPageImagePass pass) : previous_(SetPageImagePass(std::move(pass))) {}
  ~PassGuard() { SetPageImagePass(std::move(previous_)); }

 private:
  TPageImagePass previous_;
};

class PageImages : public ::testing::Test {
 protected:
  void SetUp() override {
    d.SetTrailer("<< /Root 1 0 R >>");
    d.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    d.Add(2, "<< /Type /Pages /Count 2 /Kids [10 0 R 11 0 R] >>");
    d.Add(10, "<< /Type /Page /Parent 2 0 R >>");
    d.Add(11, "<< /Type /Page /Parent 2 0 R >>");
  }
  // A pass that lists two images for page 1 and one for page 2, as the interpreter would.
  TPageImagePass Pass() {
    return [this](TPDFDocument& doc, TPages& pages) {
      ++passes;
      EXPECT_EQ(&doc, &d.doc);
      if (failNext) {
        failNext = false;
        pages.AddImage(std::make_unique<FakeImage>(&alive, 1), "30 0 R");
        throw std::runtime_error("broken content");
      }
      const int n = pages.PageNo() == 1 ? 2 : 1;
      for (int i = 0; i < n; ++i) {
        const std::string ref = std::to_string(30 + i) + " 0 R";
        if (!pages.GetImage(ref))
          pages.AddImage(std::make_unique<FakeImage>(&alive, 72.0f * (i + 1)), ref);
      }
      pages.SetImageExtracted(true);
    };
  }
  InMemoryDocument d;
  int alive = 0;
  int passes = 0;
  bool failNext = false;
};

TEST_F(PageImages, OnePassFillsTheListOfTheSelectedPage) {
  PassGuard guard(Pass());
  TPages& pages = d.MakePages();
  EXPECT_EQ(pages.GetImageCount(), 0);  // no page selected: no pass
  EXPECT_EQ(passes, 0);

  ASSERT_EQ(pages.SelectPage(1), TLumarexStatus::lxOK);
  EXPECT_EQ(pages.GetImageCount(), 2);
  EXPECT_EQ(pages.GetImageCount(), 2);
  EXPECT_EQ(passes, 1);
  EXPECT_TRUE(pages.ImageExtracted());

  EXPECT_EQ(pages.GetImage(-1), nullptr);
  EXPECT_EQ(pages.GetImage(2), nullptr);
  ASSERT_NE(pages.GetImage(1), nullptr);
  EXPECT_EQ(pages.GetImage(1), pages.GetImage(std::string("31 0 R")));
  EXPECT_EQ(pages.GetImage(std::string("31 0 r")), nullptr);  // byte for byte

  float x = -1, y = -1;
  pages.GetImageResolution(5, x, y);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
  pages.GetImageResolution(1, x, y);
  EXPECT_EQ(x, 144);
  EXPECT_EQ(y, 288);
}

TEST_F(PageImages, SelectingAnotherPageFreesTheImages) {
  PassGuard guard(Pass());
  TPages& pages = d.MakePages();
  ASSERT_EQ(pages.SelectPage(1), TLumarexStatus::lxOK);
  ASSERT_EQ(pages.GetImageCount(), 2);
  EXPECT_EQ(alive, 2);
  ASSERT_EQ(pages.SelectPage(2), TLumarexStatus::lxOK);
  EXPECT_EQ(alive, 0);
  EXPECT_FALSE(pages.ImageExtracted());
  EXPECT_EQ(pages.GetImageCount(), 1);
  ASSERT_EQ(pages.SelectPage(1), TLumarexStatus::lxOK);
  EXPECT_EQ(pages.GetImageCount(), 2);  // decoded again
  EXPECT_EQ(passes, 3);
  d.doc.FPages.reset();
  EXPECT_EQ(alive, 0);
}

TEST_F(PageImages, RenderingThatFilledTheListNeedsNoPass) {
  PassGuard guard(Pass());
  TPages& pages = d.MakePages();
  ASSERT_EQ(pages.SelectPage(1), TLumarexStatus::lxOK);
  // What a rendering walk leaves behind.
  pages.AddImage(std::make_unique<FakeImage>(&alive, 96), "7 0 R");
  pages.AddImage(nullptr, "8 0 R");  // nothing to own: ignored
  pages.SetImageExtracted(true);
  EXPECT_EQ(pages.GetImageCount(), 1);
  EXPECT_EQ(passes, 0);
}

TEST_F(PageImages, FailedPassLeavesTheListIncompleteAndRunsAgain) {
  PassGuard guard(Pass());
  TPages& pages = d.MakePages();
  ASSERT_EQ(pages.SelectPage(1), TLumarexStatus::lxOK);
  failNext = true;
  EXPECT_THROW(pages.GetImageCount(), std::runtime_error);
  EXPECT_FALSE(pages.ImageExtracted());
  EXPECT_EQ(pages.GetImageCount(), 2);  // the image decoded before the failure is reused
  EXPECT_EQ(passes, 2);
}

TEST_F(PageImages, WithoutAnInstalledPassNoImagesAreListed) {
  PassGuard guard(nullptr);
  TPages& pages = d.MakePages();
  ASSERT_EQ(pages.SelectPage(1), TLumarexStatus::lxOK);
  EXPECT_EQ(pages.GetImageCount(), 0);
  EXPECT_FALSE(pages.ImageExtracted());
}

}  // namespace
}  // namespace vx
