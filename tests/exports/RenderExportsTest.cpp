// Rendering through the exports: into a new bitmap and onto a device context over host memory,
// with the resolution, rotation, offsets and rendering mode of the handle, and the failures.
#include <gtest/gtest.h>
#include <vexlarion/vexlarion.h>
#include <vexlarion/vxl_bitmap.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "exports/ExportFixtures.h"
#include "exports/RenderFixtures.h"
#include "support/ChildPeak.h"
#include "support/MessageCapture.h"

namespace vxtest {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// ARGB value of a 32 bpp pixel.
uint32_t PixelAt(GpBitmap* bitmap, int x, int y) {
  VxlBitmapData data{};
  if (VxlBitmapLockBits(bitmap, nullptr, VXL_LOCK_READ, VXL_PIXEL_FORMAT_32BPP_PARGB, &data) != VXL_STATUS_OK) return 0;
  uint32_t v = 0;
  if (x >= 0 && y >= 0 && uint32_t(x) < data.width && uint32_t(y) < data.height) {
    const auto* p = static_cast<const uint8_t*>(data.scan0) + ptrdiff_t(y) * data.stride + 4 * x;
    v = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  VxlBitmapUnlockBits(bitmap, &data);
  return v;
}

class RenderExports : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(VEXLARION_StartupGdip(), 1); }
  void TearDown() override { VEXLARION_ShutdownGdip(); }

  VXL_HANDLE Load(const std::string& pdf) { return LoadFile(dir_.Write("doc" + std::to_string(++n_) + ".pdf", pdf)); }

  ScratchDir dir_;
  int n_ = 0;
};

// A bitmap the test disposes of.
struct HostBitmap {
  GpBitmap* p = nullptr;
  ~HostBitmap() {
    if (p) {
      EXPECT_EQ(VxlDisposeImage(p), VXL_STATUS_OK);
    }
  }
};

TEST_F(RenderExports, FreshHandleRendersPageOne) {
  Handle h(Load(ContentPdf({kRedBox, "0 0 1 rg 60 30 20 10 re f"})));
  ASSERT_TRUE(h);
  ASSERT_EQ(VEXLARION_GetCurrentPage(h.get()), 0);
  HostBitmap b;
  ASSERT_EQ(VEXLARION_Rasterize2(h.get(), 72, 0, &b.p, 100, 50, 0, 0), 1);
  ASSERT_NE(b.p, nullptr);
  EXPECT_EQ(VEXLARION_GetCurrentPage(h.get()), 1);
  uint32_t w = 0, ht = 0;
  int32_t format = 0;
  EXPECT_EQ(VxlGetImageWidth(b.p, &w), VXL_STATUS_OK);
  EXPECT_EQ(VxlGetImageHeight(b.p, &ht), VXL_STATUS_OK);
  EXPECT_EQ(VxlGetImagePixelFormat(b.p, &format), VXL_STATUS_OK);
  EXPECT_EQ(w, 100u);
  EXPECT_EQ(ht, 50u);
  EXPECT_EQ(format, VXL_PIXEL_FORMAT_32BPP_PARGB);
  EXPECT_EQ(PixelAt(b.p, 20, 40), kRed);
  EXPECT_EQ(PixelAt(b.p, 70, 15), kWhite);  // page 2's box is not drawn
  EXPECT_EQ(PixelAt(b.p, 90, 5), kWhite);

  HostBitmap second;
  ASSERT_EQ(VEXLARION_SelectPage2(h.get(), 2), 1);
  ASSERT_EQ(VEXLARION_Rasterize2(h.get(), 72, 0, &second.p, 100, 50, 0, 0), 1);
  EXPECT_EQ(PixelAt(second.p, 70, 15), kBlue);
  EXPECT_EQ(PixelAt(second.p, 20, 40), kWhite);
}

TEST_F(RenderExports, ResolutionScalesAndTheBitmapIsTheCallersSize) {
  Handle h(Load(ContentPdf({kRedBox})));
  ASSERT_TRUE(h);
  HostBitmap b;
  // Larger than the page at 144 dpi (200 x 100): the rest is white.
  ASSERT_EQ(VEXLARION_Rasterize2(h.get(), 144, 12345, &b.p, 260, 130, 0, 0), 1);
  EXPECT_EQ(PixelAt(b.p, 40, 80), kRed);
  EXPECT_EQ(PixelAt(b.p, 21, 71), kRed);
  EXPECT_EQ(PixelAt(b.p, 58, 88), kRed);
  EXPECT_EQ(PixelAt(b.p, 62, 80), kWhite);
  EXPECT_EQ(PixelAt(b.p, 40, 66), kWhite);
  EXPECT_EQ(PixelAt(b.p, 250, 120), kWhite);
}

TEST_F(RenderExports, RotationTurnsThePageClockwise) {
  Handle h(Load(ContentPdf({kRedBox})));
  ASSERT_TRUE(h);
  // Where the box's centre lands on the turned page, and the other turns' centres, all white.
  const struct {
    int rotate, width, height, x, y;
  } cases[] = {{0, 100, 50, 20, 40},   {90, 50, 100, 10, 20},  {180, 100, 50, 80, 10},
               {270, 50, 100, 40, 80}, {-90, 50, 100, 40, 80}, {450, 50, 100, 10, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotate);
    HostBitmap b;
    ASSERT_EQ(VEXLARION_Rasterize2(h.get(), 72, 0, &b.p, c.width, c.height, c.rotate, 0), 1);
    EXPECT_EQ(PixelAt(b.p, c.x, c.y), kRed);
    for (const auto& other : cases) {
      const bool inside = other.x < c.width && other.y < c.height;
      if (inside && (other.x != c.x || other.y != c.y)) {
        EXPECT_EQ(PixelAt(b.p, other.x, other.y), kWhite) << other.rotate;
      }
    }
  }
}

TEST_F(RenderExports, HandleOffsetsMoveThePage) {
  Handle h(Load(ContentPdf({kRedBox})));
  ASSERT_TRUE(h);
  VEXLARION_SetOffsetX2(h.get(), 40);
  VEXLARION_SetOffsetY2(h.get(), -20);
  HostBitmap b;
  ASSERT_EQ(VEXLARION_Rasterize2(h.get(), 72, 0, &b.p, 100, 50, 0, 0), 1);
  EXPECT_EQ(PixelAt(b.p, 60, 20), kRed);
  EXPECT_EQ(PixelAt(b.p, 20, 40), kWhite);
}

TEST_F(RenderExports, SizesBelowOneGiveZeroWithoutAMessage) {
  Handle h(Load(ContentPdf({kRedBox})));
  ASSERT_TRUE(h);
  MessageCapture messages;
  const struct {
    int width, height;
  } sizes[] = {{0, 50}, {100, 0}, {0, 0}, {-1, 50}, {100, std::numeric_limits<int32_t>::min()}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
    GpBitmap* b = reinterpret_cast<GpBitmap*>(&messages);  // must be overwritten
    EXPECT_EQ(VEXLARION_Rasterize2(h.get(), 72, 0, &b, s.width, s.height, 0, 0), 0);
    EXPECT_EQ(b, nullptr);
  }
  EXPECT_TRUE(messages.Texts().empty()) << messages.Utf8().front();
  // The page was selected before the bitmap was asked for.
  EXPECT_EQ(VEXLARION_GetCurrentPage(h.get()), 1);
}

TEST_F(RenderExports, TooLargeABitmapGivesZero) {
  Handle h(Load(ContentPdf({kRedBox})));
  ASSERT_TRUE(h);
  GpBitmap* b = nullptr;
  EXPECT_EQ(VEXLARION_Rasterize2(h.get(), 72, 0, &b, 1 << 30, 1 << 30, 0, 0), 0);
  EXPECT_EQ(b, nullptr);
  // Within the byte limit but far too wide to draw on: refused before anything is allocated.
  const double idle = ChildPeakMiB([] {});
  const double peak = ChildPeakMiB([&] {
    GpBitmap* wide = nullptr;
    if (VEXLARION_Rasterize2(h.get(), 72, 0, &wide, 268435456, 1, 0, 0) != 0 || wide != nullptr) std::_Exit(3);
  });
  EXPECT_GE(peak, 0);
  EXPECT_LT(peak - idle, 100) << idle;
}

TEST_F(RenderExports, ResolutionsThatFitNoPageGiveZero) {
  Handle h(Load(ContentPdf({kRedBox})));
  ASSERT_TRUE(h);
  // 1e-300 and 1e-45 are positive doubles but 0 or denormal as the rasterizer's float.
  for (double dpi : {0.0, -72.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e300, 1e-300, 1e-45, 1e-3}) {
    SCOPED_TRACE(dpi);
    GpBitmap* b = nullptr;
    EXPECT_EQ(VEXLARION_Rasterize2(h.get(), dpi, 0, &b, 100, 50, 0, 0), 0);
    EXPECT_EQ(b, nullptr);
  }
}

// The rendering exports' own reports among the messages (selecting the page reports too).
std::vector<std::string> RenderingReports(const MessageCapture& messages) {
  std::vector<std::string> out;
  for (const std::string& m : messages.Utf8())
    if (m.rfind("PDF rendering error", 0) == 0) out.push_back(m);
  return out;
}

TEST_F(RenderExports, FailedPassLeavesTheHostAValidBitmap) {
  Handle h(Load(UnreadablePagePdf()));
  ASSERT_TRUE(h);
  MessageCapture messages;
  HostBitmap b;
  EXPECT_EQ(VEXLARION_Rasterize2(h.get(), 72, 0, &b.p, 30, 20, 0, 1), 0);
  ASSERT_NE(b.p, nullptr);
  uint32_t w = 0;
  EXPECT_EQ(VxlGetImageWidth(b.p, &w), VXL_STATUS_OK);
  EXPECT_EQ(w, 30u);
  EXPECT_EQ(RenderingReports(messages),
            std::vector<std::string>{"PDF rendering error code 789741:Operation canceled: no page is selected."});
}

TEST_F(RenderExports, NoPageTreeGivesZeroAndNoBitmap) {
  // An encrypted document before its password has no page tree.
  if (std::system("qpdf --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf not installed";
  const auto plain = dir_.Write("plain.pdf", ContentPdf({kRedBox}));
  const auto locked = dir_.Path() / "locked.pdf";
  const std::string cmd =
      "qpdf --encrypt user owner 128 --use-aes=y -- '" + plain.string() + "' '" + locked.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  Handle h(LoadFile(locked));
  ASSERT_TRUE(h);
  ASSERT_EQ(VEXLARION_PageCount2(h.get()), 0);
  MessageCapture messages;
  GpBitmap* b = nullptr;
  EXPECT_EQ(VEXLARION_Rasterize2(h.get(), 72, 0, &b, 100, 50, 0, 0), 0);
  EXPECT_EQ(b, nullptr);
  std::vector<uint32_t> pixels(4 * 4, 0);
  VXL_HDC dc = nullptr;
  ASSERT_EQ(VxlCreateDCForBuffer(pixels.data(), 4, 4, 16, &dc), VXL_STATUS_OK);
  EXPECT_EQ(VEXLARION_RasterizeToDC2(h.get(), 72, 0, dc, 0, 0), 0);
  EXPECT_EQ(pixels[0], 0u);
  EXPECT_EQ(VxlDeleteDC(dc), VXL_STATUS_OK);
  EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(RenderExports, BadArguments) {
  Handle h(Load(ContentPdf({kRedBox})));
  ASSERT_TRUE(h);
  EXPECT_EQ(VEXLARION_Rasterize2(h.get(), 72, 0, nullptr, 100, 50, 0, 0), 0);
  GpBitmap* untouched = reinterpret_cast<GpBitmap*>(&untouched);
  EXPECT_EQ(VEXLARION_Rasterize2(nullptr, 72, 0, &untouched, 100, 50, 0, 0), 0);
  EXPECT_EQ(untouched, reinterpret_cast<GpBitmap*>(&untouched));
  Handle closed(Load(ContentPdf({kRedBox})));
  VXL_HANDLE stale = closed.Close();
  EXPECT_EQ(VEXLARION_Rasterize2(stale, 72, 0, &untouched, 100, 50, 0, 0), 0);
  EXPECT_EQ(VEXLARION_RasterizeToDC2(stale, 72, 0, nullptr, 0, 0), 0);
  EXPECT_EQ(untouched, reinterpret_cast<GpBitmap*>(&untouched));
}

TEST(RenderExportsWithoutStartUp, BitmapCannotBeMade) {
  ScratchDir dir;
  Handle h(LoadFile(dir.Write("doc.pdf", ContentPdf({kRedBox}))));
  ASSERT_TRUE(h);
  MessageCapture messages;
  GpBitmap* b = nullptr;
  EXPECT_EQ(VEXLARION_Rasterize2(h.get(), 72, 0, &b, 100, 50, 0, 0), 0);
  EXPECT_EQ(b, nullptr);
  EXPECT_TRUE(messages.Texts().empty());
}

// ---- device contexts ----

// Premultiplied B, G, R, A pixels of the host, with a DC over them.
class HostBuffer {
 public:
  HostBuffer(int width, int height, uint32_t fill) : width_(width), pixels_(size_t(width) * height, fill) {
    EXPECT_EQ(VxlCreateDCForBuffer(pixels_.data(), width, height, 4 * width, &dc_), VXL_STATUS_OK);
  }
  ~HostBuffer() {
    if (dc_) {
      EXPECT_EQ(VxlDeleteDC(dc_), VXL_STATUS_OK);
    }
  }
  HostBuffer(const HostBuffer&) = delete;
  HostBuffer& operator=(const HostBuffer&) = delete;
  VXL_HDC dc() const { return dc_; }
  uint32_t At(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }

 private:
  int width_;
  std::vector<uint32_t> pixels_;
  VXL_HDC dc_ = nullptr;
};

TEST_F(RenderExports, DeviceContextOverHostMemory) {
  Handle h(Load(ContentPdf({kRedBox})));
  ASSERT_TRUE(h);
  HostBuffer buffer(120, 60, 0x40302010);
  ASSERT_NE(buffer.dc(), nullptr);
  ASSERT_EQ(VEXLARION_RasterizeToDC2(h.get(), 72, 0, buffer.dc(), 0, 0), 1);
  EXPECT_EQ(buffer.At(20, 40), kRed);
  EXPECT_EQ(buffer.At(50, 20), kWhite);
  EXPECT_EQ(buffer.At(115, 55), kWhite);  // the whole surface is cleared
  // Turned and at twice the resolution.
  HostBuffer turned(100, 200, 0);
  ASSERT_EQ(VEXLARION_RasterizeToDC2(h.get(), 144, 0, turned.dc(), 90, 0), 1);
  EXPECT_EQ(turned.At(20, 40), kRed);
  EXPECT_EQ(turned.At(80, 160), kWhite);
}

TEST_F(RenderExports, PrinterModeKeepsTheSurfacesGround) {
  Handle h(Load(ContentPdf({kRedBox})));
  ASSERT_TRUE(h);
  VEXLARION_SetRenderingMode2(h.get(), 2);
  const uint32_t ground = 0x40302010;
  HostBuffer buffer(100, 50, ground);
  ASSERT_EQ(VEXLARION_RasterizeToDC2(h.get(), 72, 0, buffer.dc(), 0, 0), 1);
  EXPECT_EQ(buffer.At(20, 40), kRed);
  EXPECT_EQ(buffer.At(60, 20), ground);
}

// A bitmap made for a printer starts transparent; one for the screen starts white.
TEST_F(RenderExports, NewBitmapsStartWhiteExceptForAPrinter) {
  Handle h(Load(ContentPdf({kRedBox})));
  ASSERT_TRUE(h);
  for (const int32_t mode : {0, 1, 2}) {
    VEXLARION_SetRenderingMode2(h.get(), mode);
    HostBitmap b;
    ASSERT_EQ(VEXLARION_Rasterize2(h.get(), 72, 0, &b.p, 100, 50, 0, 0), 1);
    EXPECT_EQ(PixelAt(b.p, 20, 40), kRed) << mode;
    EXPECT_EQ(PixelAt(b.p, 60, 20), mode == 2 ? 0u : kWhite) << mode;
    EXPECT_EQ(PixelAt(b.p, 99, 49), mode == 2 ? 0u : kWhite) << mode;
  }
}

TEST_F(RenderExports, DeviceContextFailures) {
  Handle h(Load(UnreadablePagePdf()));
  ASSERT_TRUE(h);
  MessageCapture messages;
  HostBuffer buffer(10, 10, 0);
  EXPECT_EQ(VEXLARION_RasterizeToDC2(h.get(), 72, 0, buffer.dc(), 0, 0), 0);
  EXPECT_EQ(
      RenderingReports(messages),
      std::vector<std::string>{
          "PDF rendering error. Exception raised in RenderpageToDC (2):Operation canceled: no page is selected."});
  messages.Clear();
  // Device contexts the library did not make, or has freed, are refused without a message.
  Handle good(Load(ContentPdf({kRedBox})));
  std::vector<uint32_t> pixels(16, 0);
  VXL_HDC dc = nullptr;
  ASSERT_EQ(VxlCreateDCForBuffer(pixels.data(), 4, 4, 16, &dc), VXL_STATUS_OK);
  ASSERT_EQ(VxlDeleteDC(dc), VXL_STATUS_OK);
  EXPECT_EQ(VEXLARION_RasterizeToDC2(good.get(), 72, 0, dc, 0, 0), 0);
  EXPECT_EQ(VEXLARION_RasterizeToDC2(good.get(), 72, 0, reinterpret_cast<VXL_HDC>(pixels.data()), 0, 0), 0);
  EXPECT_EQ(VEXLARION_RasterizeToDC2(good.get(), 72, 0, nullptr, 0, 0), 0);
  EXPECT_EQ(pixels[0], 0u);
  EXPECT_TRUE(messages.Texts().empty());
}

TEST(DeviceContexts, BufferArgumentsAreChecked) {
  std::vector<uint32_t> pixels(64, 0);
  const struct {
    void* pixels;
    int width, height, stride;
  } bad[] = {{nullptr, 4, 4, 16},
             {pixels.data(), 0, 4, 16},
             {pixels.data(), 4, -1, 16},
             {pixels.data(), 4, 4, 15},
             {pixels.data(), 4, 4, 12}};
  for (const auto& b : bad) {
    SCOPED_TRACE(std::to_string(b.width) + " " + std::to_string(b.height) + " " + std::to_string(b.stride));
    VXL_HDC dc = reinterpret_cast<VXL_HDC>(pixels.data());
    EXPECT_EQ(VxlCreateDCForBuffer(b.pixels, b.width, b.height, b.stride, &dc), VXL_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(dc, nullptr);
  }
  EXPECT_EQ(VxlCreateDCForBuffer(pixels.data(), 4, 4, 16, nullptr), VXL_STATUS_INVALID_PARAMETER);
  VXL_HDC dc = nullptr;
  ASSERT_EQ(VxlCreateDCForBuffer(pixels.data(), 4, 4, 32, &dc), VXL_STATUS_OK);  // wider rows
  EXPECT_EQ(VxlDeleteDC(dc), VXL_STATUS_OK);
  EXPECT_EQ(VxlDeleteDC(dc), VXL_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(VxlDeleteDC(nullptr), VXL_STATUS_INVALID_PARAMETER);
}

}  // namespace
}  // namespace vxtest
