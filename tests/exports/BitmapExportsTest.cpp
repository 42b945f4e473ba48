// The host bitmap functions through the shared library and its public header only.
#include <gtest/gtest.h>

#include <vexlarion/vxl_bitmap.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class BitmapExports : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(VxlGdiplusStartup(&token_), VXL_STATUS_OK); }
  void TearDown() override { VxlGdiplusShutdown(token_); }

  std::string TempPath() {
    char name[] = "/tmp/vx-export-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return name;
  }

  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  uintptr_t token_ = 0;
};

TEST_F(BitmapExports, PixelsWrittenThroughALockAreSavedInEachFormat) {
  GpBitmap* b = nullptr;
  ASSERT_EQ(VxlCreateBitmap(4, 2, VXL_PIXEL_FORMAT_24BPP_RGB, &b), VXL_STATUS_OK);
  VxlBitmapData d{};
  ASSERT_EQ(VxlBitmapLockBits(b, nullptr, VXL_LOCK_WRITE, VXL_PIXEL_FORMAT_24BPP_RGB, &d), VXL_STATUS_OK);
  EXPECT_EQ(d.width, 4u);
  EXPECT_EQ(d.stride, 12);
  auto* px = static_cast<uint8_t*>(d.scan0);
  px[d.stride + 9] = 0x40, px[d.stride + 10] = 0x80, px[d.stride + 11] = 0xC0;  // (3, 1): B, G, R
  ASSERT_EQ(VxlBitmapUnlockBits(b, &d), VXL_STATUS_OK);

  // Read back converted to 32 bpp into a caller buffer.
  uint32_t argb[8] = {};
  VxlBitmapData u{};
  u.scan0 = argb;
  u.stride = 16;
  ASSERT_EQ(VxlBitmapLockBits(b, nullptr, VXL_LOCK_READ | VXL_LOCK_USER_BUFFER, VXL_PIXEL_FORMAT_32BPP_ARGB, &u),
            VXL_STATUS_OK);
  ASSERT_EQ(VxlBitmapUnlockBits(b, &u), VXL_STATUS_OK);
  EXPECT_EQ(argb[7], 0xFFC08040u);
  EXPECT_EQ(argb[0], 0xFF000000u);

  struct Case { const char* mime; std::string magic; };
  for (const Case& c : {Case{"image/bmp", "BM"}, Case{"IMAGE/JPEG", "\xFF\xD8\xFF"},
                        Case{"image/tiff", std::string("II*\0", 4)}, Case{"Image/Png", "\x89PNG"},
                        Case{"image/gif", "GIF89a"}}) {
    const std::string path = TempPath();
    ASSERT_EQ(VxlSaveImageToFile(b, path.c_str(), c.mime), VXL_STATUS_OK) << c.mime;
    EXPECT_EQ(Slurp(path).substr(0, c.magic.size()), c.magic) << c.mime;
    std::remove(path.c_str());
  }
  const std::string path = TempPath();
  EXPECT_EQ(VxlSaveImageToFile(b, path.c_str(), "image/webp"), VXL_STATUS_UNKNOWN_IMAGE_FORMAT);
  std::remove(path.c_str());
  EXPECT_EQ(VxlDisposeImage(b), VXL_STATUS_OK);
}

TEST_F(BitmapExports, BadArgumentsAndStaleHandlesFailCleanly) {
  GpBitmap* b = reinterpret_cast<GpBitmap*>(0x1);
  EXPECT_EQ(VxlCreateBitmap(0, 3, VXL_PIXEL_FORMAT_24BPP_RGB, &b), VXL_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(VxlCreateBitmap(3, 3, 0x1234, &b), VXL_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(VxlCreateBitmap(3, 3, VXL_PIXEL_FORMAT_24BPP_RGB, nullptr), VXL_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(VxlCreateBitmap(1 << 30, 1 << 30, VXL_PIXEL_FORMAT_32BPP_ARGB, &b), VXL_STATUS_OUT_OF_MEMORY);

  ASSERT_EQ(VxlCreateBitmap(2, 2, VXL_PIXEL_FORMAT_8BPP_INDEXED, &b), VXL_STATUS_OK);
  int32_t format = 0;
  EXPECT_EQ(VxlGetImagePixelFormat(b, &format), VXL_STATUS_OK);
  EXPECT_EQ(format, VXL_PIXEL_FORMAT_8BPP_INDEXED);
  float dx = 0, dy = 0;
  EXPECT_EQ(VxlGetImageResolution(b, &dx, &dy), VXL_STATUS_OK);
  EXPECT_EQ(dx, 96.0f);
  EXPECT_EQ(VxlGetImageWidth(b, nullptr), VXL_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(VxlSaveImageToFile(b, nullptr, "image/png"), VXL_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(VxlSaveImageToFile(b, "/nonexistent-dir/x.png", "image/png"), VXL_STATUS_WIN32_ERROR);
  VxlBitmapData d{};
  EXPECT_EQ(VxlBitmapUnlockBits(b, &d), VXL_STATUS_WRONG_STATE);
  ASSERT_EQ(VxlDisposeImage(b), VXL_STATUS_OK);

  uint32_t w = 0;
  EXPECT_EQ(VxlGetImageWidth(b, &w), VXL_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(VxlBitmapLockBits(b, nullptr, VXL_LOCK_READ, VXL_PIXEL_FORMAT_8BPP_INDEXED, &d),
            VXL_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(VxlSaveImageToFile(b, "/tmp/never.png", "image/png"), VXL_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(VxlDisposeImage(b), VXL_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(VxlDisposeImage(nullptr), VXL_STATUS_INVALID_PARAMETER);
  int local = 0;
  EXPECT_EQ(VxlDisposeImage(reinterpret_cast<GpBitmap*>(&local)), VXL_STATUS_INVALID_PARAMETER);
}

}  // namespace
