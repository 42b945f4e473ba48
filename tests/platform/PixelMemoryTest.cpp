#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/PixelMemory.h"
#include "tests/platform/GdipSession.h"

using namespace vx::gdip;

namespace {

class PixelMemory : public vxtest::GdipTest {};

// Resident bytes of this process.
long long ResidentBytes() {
  long long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  const int n = std::fscanf(f, "%lld %lld", &pages, &resident);
  std::fclose(f);
  return n == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

}  // namespace

// Buffers on either side of the size from which they are mapped on their own hold what they were
// made with, in every pixel.
TEST_F(PixelMemory, NewBitmapsHoldTheirFillOnBothSidesOfTheMappedSize) {
  const int32_t side = int32_t(kMappedPixelBytes / 4 / 256);  // rows of 256 pixels
  struct Case {
    int32_t width, height;
  } cases[] = {{256, side - 1}, {256, side}, {257, side}, {1000, 1500}};
  for (const Case& c : cases) {
    for (const bool filled : {false, true}) {
      for (const uint32_t fill : {0xFFFFFFFFu, 0x80402010u, 0u}) {
        if (!filled && fill != 0) continue;
        auto b = filled ? std::make_unique<Bitmap>(c.width, c.height, PixelFormat32bppPARGB, fill)
                        : std::make_unique<Bitmap>(c.width, c.height, PixelFormat32bppPARGB);
        ASSERT_TRUE(b->IsValid()) << c.width << "x" << c.height;
        for (int32_t y = 0; y < c.height; ++y) {
          const uint8_t* row = b->Bits() + int64_t(y) * b->Stride();
          for (int32_t x = 0; x < c.width; ++x) {
            uint32_t px;
            std::memcpy(&px, row + 4 * x, 4);
            ASSERT_EQ(px, fill) << std::hex << fill << " at " << std::dec << x << "," << y << " of " << c.width
                                << "x" << c.height;
          }
        }
      }
    }
  }
}

// Page after page, a freed page-sized bitmap leaves at most one buffer resident, kept for the next
// page (the heap would keep every freed one from the second page on); a buffer of another size
// or the release gives that one back too.
TEST_F(PixelMemory, FreedPageBitmapsLeaveAtMostOneKeptBuffer) {
  constexpr int32_t kWidth = 1275, kHeight = 1650;  // a letter page at 150 dpi, 8 MiB
  constexpr long long kPage = 4ll * kWidth * kHeight, kSlack = 2ll << 20;
  ReleaseKeptPixels();
  const long long before = ResidentBytes();
  if (before < 0) GTEST_SKIP() << "no /proc/self/statm";
  for (int page = 0; page < 4; ++page) {
    {
      Bitmap b(kWidth, kHeight, PixelFormat32bppPARGB, page % 2 ? 0u : 0xFFFFFFFFu);
      ASSERT_TRUE(b.IsValid());
      for (const size_t at : {size_t(0), size_t(kWidth) * kHeight - 1}) {
        uint32_t px;
        std::memcpy(&px, b.Bits() + 4 * at, 4);
        EXPECT_EQ(px, page % 2 ? 0u : 0xFFFFFFFFu) << "a kept buffer is cleared or filled anew, page " << page;
      }
      EXPECT_GT(ResidentBytes(), before + kPage - kSlack) << "page " << page;
      std::memset(b.Bits(), 0x55, 4096);
      std::memset(b.Bits() + kPage - 4096, 0x55, 4096);
      BitmapData d;
      ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &d), Ok);  // a converted copy
      ASSERT_EQ(b.UnlockBits(&d), Ok);
    }
    EXPECT_LT(ResidentBytes(), before + kPage + kSlack) << "page " << page;
  }
  {
    Bitmap other(kWidth, kHeight / 2, PixelFormat32bppPARGB);
    ASSERT_TRUE(other.IsValid());
    EXPECT_LT(ResidentBytes(), before + kPage / 2 + kSlack);
  }
  ReleaseKeptPixels();
  EXPECT_LT(ResidentBytes(), before + kSlack);
}

// A white page bitmap takes no memory until its pixels are first used, whichever way that is
// (drawing, direct access, a lock in its own or another format, a pixel read): until then the
// decoding of the page's first image does not add to a resident page. Used, it is white wherever
// nothing was drawn.
TEST_F(PixelMemory, AWhitePageIsWrittenOnlyWhenItsPixelsAreFirstUsed) {
  constexpr int32_t kWidth = 1275, kHeight = 1650;
  constexpr long long kPage = 4ll * kWidth * kHeight, kSlack = 2ll << 20;
  enum class Use { Draw, Bits, LockOwn, LockConverted, GetPixel };
  for (const Use use : {Use::Draw, Use::Bits, Use::LockOwn, Use::LockConverted, Use::GetPixel}) {
    SCOPED_TRACE(int(use));
    ReleaseKeptPixels();
    const long long before = ResidentBytes();
    if (before < 0) {
      GTEST_SKIP() << "no /proc/self/statm";
    }
    Bitmap b(kWidth, kHeight, PixelFormat32bppPARGB, 0xFFFFFFFFu);
    ASSERT_TRUE(b.IsValid());
    std::unique_ptr<Graphics> g = Graphics::FromImage(&b);
    ASSERT_NE(g, nullptr);
    EXPECT_LT(ResidentBytes(), before + kSlack) << "a graphics on the page does not write it";
    uint32_t corner = 0;
    switch (use) {
      case Use::Draw: {
        SolidBrush red(Color(255, 255, 0, 0));
        ASSERT_EQ(g->FillRectangle(&red, 0, 0, 2, 2), Ok);
        g.reset();
        std::memcpy(&corner, b.Bits(), 4);
        EXPECT_EQ(corner, 0xFFFF0000u) << "the drawing lands on the filled page";
        break;
      }
      case Use::Bits: std::memcpy(&corner, b.Bits(), 4); break;
      case Use::LockOwn:
      case Use::LockConverted: {
        BitmapData d;
        const PixelFormat f = use == Use::LockOwn ? PixelFormat32bppPARGB : PixelFormat24bppRGB;
        ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead, f, &d), Ok);
        std::memcpy(&corner, d.Scan0, use == Use::LockOwn ? 4 : 3);
        if (use == Use::LockConverted) corner |= 0xFF000000u;
        ASSERT_EQ(b.UnlockBits(&d), Ok);
        break;
      }
      case Use::GetPixel: {
        Color c;
        ASSERT_EQ(b.GetPixel(0, 0, &c), Ok);
        corner = c.GetValue();
        break;
      }
    }
    if (use != Use::Draw) {
      EXPECT_EQ(corner, 0xFFFFFFFFu);
    }
    EXPECT_GT(ResidentBytes(), before + kPage - kSlack);
    uint32_t last;
    std::memcpy(&last, b.Bits() + kPage - 4, 4);
    EXPECT_EQ(last, 0xFFFFFFFFu);
  }
  ReleaseKeptPixels();
}
