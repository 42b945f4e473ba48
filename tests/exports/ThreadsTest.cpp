// Handles used from several threads: each thread its own documents, rendering and text on eight
// threads at once, and a handle closed while another thread still calls on it.
#include <gtest/gtest.h>
#include <vexlarion/vexlarion.h>
#include <vexlarion/vxl_bitmap.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "exports/ExportFixtures.h"

namespace vxtest {
namespace {

TEST(Threads, EachThreadItsOwnDocuments) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&wrong] {
      for (int i = 0; i < 25; ++i) {
        VXL_HANDLE h = LoadFile(kSamplePdf);
        if (!h || VEXLARION_PageCount2(h) != 3 || VEXLARION_SelectPage2(h, 1 + i % 3) != 1 ||
            U8(VEXLARION_GetDescriptionW2(h, 2)) != "Vexlarion sample document")
          ++wrong;
        VEXLARION_SetSilentMode(i % 2);
        if (VEXLARION_Close(h) != 1) ++wrong;
      }
    });
  for (auto& t : threads) t.join();
  VEXLARION_SetSilentMode(1);
  EXPECT_EQ(wrong, 0);
}

// A page that reaches the shared caches: a standard font (installed substitute), the built-in
// Dingbats font, an axial shading, a Flate image and a dashed stroke; Variant changes the text
// and colours so that each thread has its own document.
std::string MixedPagePdf(int Variant) {
  PdfWriter w;
  w.Set(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.Set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  w.Set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << "
           "/Font << /F1 5 0 R /F2 6 0 R >> /Shading << /Sh 7 0 R >> /XObject << /Im 8 0 R >> >> >>");
  const std::string v = std::to_string(Variant);
  const std::string grey = std::to_string(Variant / 10.0);
  w.SetStream(4, "",
              "q 0 0 100 50 re W n /Sh sh Q\n"
              "q 60 0 0 30 120 10 cm /Im Do Q\n"
              "BT /F1 14 Tf " + grey + " 0 0 rg 10 70 Td (Thread page " + v + " Hello) Tj ET\n"
              "BT /F2 12 Tf 150 70 Td (" + std::string(1, char('1' + Variant)) + "4n) Tj ET\n"
              "[3 2] 0 d 0 0 1 RG 2 w 10 60 m 190 " + std::to_string(55 + Variant) + " l S");
  w.Set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  w.Set(6, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
  w.Set(7, "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Extend [true true] "
           "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 " + grey + "] /N 1 >> >>");
  std::string pixels;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pixels += {char(x * 32), char(y * 32), char((x + y + Variant) * 16)};
  w.SetStream(8, "/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                 "/Filter /FlateDecode",
              PdfWriter::Deflate(pixels));
  w.SetTrailer("/Root 1 0 R");
  return w.Build();
}

struct PageResult {
  uint64_t pixels = 0;  // FNV-1a of the 32 bpp rows
  std::string text;
  bool ok = false;
  bool operator==(const PageResult&) const = default;
};

PageResult RenderAndExtract(const std::filesystem::path& File) {
  PageResult r;
  VXL_HANDLE h = LoadFile(File);
  if (!h) return r;
  GpBitmap* bitmap = nullptr;
  if (VEXLARION_SelectPage2(h, 1) == 1 && VEXLARION_Rasterize2(h, 96, 0, &bitmap, 267, 133, 0, 0) == 1 && bitmap) {
    VxlBitmapData data{};
    if (VxlBitmapLockBits(bitmap, nullptr, VXL_LOCK_READ, VXL_PIXEL_FORMAT_32BPP_PARGB, &data) == VXL_STATUS_OK) {
      uint64_t hash = 1469598103934665603ull;
      for (uint32_t y = 0; y < data.height; ++y) {
        const auto* row = static_cast<const uint8_t*>(data.scan0) + ptrdiff_t(y) * data.stride;
        for (uint32_t i = 0; i < 4 * data.width; ++i) hash = (hash ^ row[i]) * 1099511628211ull;
      }
      VxlBitmapUnlockBits(bitmap, &data);
      r.pixels = hash;
      r.ok = true;
    }
    VxlDisposeImage(bitmap);
  }
  r.text = U8(VEXLARION_GetTextW2(h));
  VEXLARION_Close(h);
  return r;
}

// Eight documents rendered and read on eight threads at once give what each gives alone (run
// under ThreadSanitizer in CI).
TEST(Threads, EightDocumentsRenderAndExtractAtOnce) {
  ASSERT_EQ(VEXLARION_StartupGdip(), 1);
  ScratchDir dir;
  std::vector<std::filesystem::path> files;
  std::vector<PageResult> alone;
  for (int i = 0; i < 8; ++i) {
    files.push_back(dir.Write("mixed" + std::to_string(i) + ".pdf", MixedPagePdf(i)));
    alone.push_back(RenderAndExtract(files.back()));
    ASSERT_TRUE(alone.back().ok) << i;
    EXPECT_NE(alone.back().text.find("|||Hello"), std::string::npos) << alone.back().text;
  }
  EXPECT_NE(alone[0].pixels, alone[1].pixels);
  std::vector<PageResult> together(8 * 3);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) together[size_t(3 * t + round)] = RenderAndExtract(files[size_t(t)]);
    });
  for (auto& t : threads) t.join();
  for (int t = 0; t < 8; ++t)
    for (int round = 0; round < 3; ++round) EXPECT_EQ(together[size_t(3 * t + round)], alone[size_t(t)]) << t;
  VEXLARION_ShutdownGdip();
}

// Calls that race with the handle's closing answer either from the document or with their
// failure value; the document goes when the last of them is done.
TEST(Threads, CloseWhileAnotherThreadCalls) {
  for (int round = 0; round < 20; ++round) {
    VXL_HANDLE h = LoadFile(kSamplePdf);
    ASSERT_NE(h, nullptr);
    std::atomic<bool> closed{false};
    std::atomic<int> odd{0};
    std::thread caller([&] {
      while (!closed) {
        const int n = VEXLARION_PageCount2(h);
        const double w = VEXLARION_PageWidth2(h);
        if ((n != 3 && n != 0) || (w != 612.0 && w != 0.0)) ++odd;
      }
      if (VEXLARION_PageCount2(h) != 0) ++odd;
    });
    std::this_thread::yield();
    EXPECT_EQ(VEXLARION_Close(h), 1);
    closed = true;
    caller.join();
    EXPECT_EQ(odd, 0);
  }
}

}  // namespace
}  // namespace vxtest
