// A page whose content stops at a decoding ceiling renders what it has, but the render reports
// a failure: the picture is not the page.
#include <gtest/gtest.h>
#include <vexlarion/vexlarion.h>
#include <vexlarion/vxl_bitmap.h>

#include <string>

#include "exports/ExportFixtures.h"
#include "support/BombStreams.h"
#include "support/MessageCapture.h"
#include "support/PdfWriter.h"

namespace vxtest {
namespace {

// A 100 x 50 page whose /Contents is Contents; the objects from 4 on are the streams given.
std::string PagePdf(const std::string& contents, const std::vector<std::pair<std::string, std::string>>& streams) {
  PdfWriter w;
  w.Add("<< /Type /Catalog /Pages 2 0 R >>");
  w.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  w.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 50] /Contents " + contents + " >>");
  for (const auto& [entries, data] : streams) w.AddStream(entries, data);
  w.SetTrailer("/Root 1 0 R");
  return w.Build();
}

TEST(CutContent, ContentCutAtItsCeilingFailsTheRender) {
  ASSERT_EQ(VEXLARION_StartupGdip(), 1);
  const std::string box = "1 0 0 rg 10 5 20 10 re f\n";
  const std::string flates = "/Filter [/FlateDecode /FlateDecode]";
  // 80 MiB of spaces after the drawing; 3 MiB listed 30 times; the same 3 MiB listed twice.
  const std::string big = PdfWriter::Deflate(DeflateRun(box, ' ', 80 << 20));
  const std::string part = PdfWriter::Deflate(DeflateRun(box, ' ', 3 << 20));
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += "4 0 R ";
  struct Case { const char* what; std::string pdf; bool cut; };
  const Case cases[] = {
      {"one stream over the ceiling", PagePdf("4 0 R", {{flates, big}}), true},
      {"one stream listed until the joined content is over the ceiling", PagePdf("[" + thirty + "]", {{flates, part}}), true},
      {"within the ceiling", PagePdf("[4 0 R 4 0 R]", {{flates, part}}), false},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    Handle h(LoadFile(dir.Write("cut.pdf", c.pdf)));
    ASSERT_TRUE(h) << c.what;
    MessageCapture messages;
    GpBitmap* bitmap = nullptr;
    EXPECT_EQ(VEXLARION_Rasterize2(h.get(), 72, 0, &bitmap, 100, 50, 0, 0), c.cut ? 0 : 1) << c.what;
    EXPECT_EQ(messages.Contains("the page content exceeds the size limit and is drawn cut"), c.cut) << c.what;
    // What was decoded is drawn all the same.
    ASSERT_NE(bitmap, nullptr) << c.what;
    VxlBitmapData data{};
    const VxlRect all{0, 0, 100, 50};
    ASSERT_EQ(VxlBitmapLockBits(bitmap, &all, 1, VXL_PIXEL_FORMAT_32BPP_ARGB, &data), VXL_STATUS_OK);
    const auto* row = static_cast<const uint8_t*>(data.scan0) + 40 * data.stride;
    EXPECT_EQ(row[20 * 4 + 2], 255) << c.what;  // red inside the box
    EXPECT_EQ(row[20 * 4 + 1], 0) << c.what;
    VxlBitmapUnlockBits(bitmap, &data);
    EXPECT_EQ(VxlDisposeImage(bitmap), VXL_STATUS_OK);
  }
  VEXLARION_ShutdownGdip();
}

}  // namespace
}  // namespace vxtest
