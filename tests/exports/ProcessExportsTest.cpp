// The process-wide exports: version, silent mode and the counted GDI+ start-up.
#include <gtest/gtest.h>
#include <vexlarion/vexlarion.h>
#include <vexlarion/vxl_bitmap.h>

#include <thread>
#include <vector>

namespace {

TEST(ProcessExports, VersionAndSilentMode) {
  EXPECT_DOUBLE_EQ(VEXLARION_GetVersion(), 1.150005);
  EXPECT_EQ(VEXLARION_SetSilentMode(0), 1);
  EXPECT_EQ(VEXLARION_SetSilentMode(7), 1);
  EXPECT_EQ(VEXLARION_SetSilentMode(1), 1);
}

// Whether the drawing layer runs: a bitmap can be made.
bool DrawingLayerStarted() {
  GpBitmap* b = nullptr;
  const int32_t status = VxlCreateBitmap(4, 4, VXL_PIXEL_FORMAT_32BPP_PARGB, &b);
  if (b) VxlDisposeImage(b);
  return status == VXL_STATUS_OK;
}

TEST(ProcessExports, StartupTwiceShutdownThreeTimes) {
  ASSERT_FALSE(DrawingLayerStarted());
  EXPECT_EQ(VEXLARION_StartupGdip(), 1);
  EXPECT_TRUE(DrawingLayerStarted());
  EXPECT_EQ(VEXLARION_StartupGdip(), 1);
  VEXLARION_ShutdownGdip();
  EXPECT_TRUE(DrawingLayerStarted());
  VEXLARION_ShutdownGdip();
  EXPECT_FALSE(DrawingLayerStarted());
  VEXLARION_ShutdownGdip();  // one too many: nothing happens, and the count stays usable
  EXPECT_FALSE(DrawingLayerStarted());
  EXPECT_EQ(VEXLARION_StartupGdip(), 1);
  EXPECT_TRUE(DrawingLayerStarted());
  VEXLARION_ShutdownGdip();
  EXPECT_FALSE(DrawingLayerStarted());
}

// Start-ups and shut-downs from several threads at once pair up without losing a count.
TEST(ProcessExports, StartupFromManyThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 200; ++i) {
        if (VEXLARION_StartupGdip() == 1) VEXLARION_ShutdownGdip();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_FALSE(DrawingLayerStarted());
}

}  // namespace
