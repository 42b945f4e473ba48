// Handles used from several threads: each thread its own documents, and a handle closed while
// another thread still calls on it.
#include <gtest/gtest.h>
#include <vexlarion/vexlarion.h>

#include <atomic>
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
