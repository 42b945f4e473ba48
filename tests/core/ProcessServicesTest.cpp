#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "core/uGlobals.h"

using namespace vx;

TEST(NamedLocks, NamesFoldAsciiCaseAndNestOnOneThread) {
  const int32_t before = LockRegistry().Count();
  {
    auto outer = TThreadLock::Lock("JBig2Decode");
    auto inner = TThreadLock::Lock("jbig2decode");  // the same section: re-entered, not deadlocked
    ASSERT_TRUE(outer && inner);
    std::unique_ptr<TThreadLock> third;
    EXPECT_TRUE(TThreadLock::TryLock(u"JBIG2DECODE", third));
    EXPECT_TRUE(third);
  }
  EXPECT_EQ(LockRegistry().Count(), before + 1);
  // Non-ASCII letters are not folded.
  EXPECT_NE(&LockRegistry().Register(u"\u00e9-lock"), &LockRegistry().Register(u"\u00c9-lock"));
  EXPECT_EQ(&LockRegistry().Register(u"Mixed"), &LockRegistry().Register(u"mIXED"));
}

TEST(NamedLocks, TryLockFailsWhileAnotherThreadHolds) {
  auto held = TThreadLock::Lock("services-test-held");
  const int32_t count = LockRegistry().Count();
  auto sentinel = TThreadLock::Lock("services-test-sentinel");
  TThreadLock* sentinelPtr = sentinel.get();
  bool got = true;
  std::thread other([&] { got = TThreadLock::TryLock("Services-Test-Held", sentinel); });
  other.join();
  EXPECT_FALSE(got);
  EXPECT_EQ(sentinel.get(), sentinelPtr);  // left unchanged
  EXPECT_EQ(LockRegistry().Count(), count + 1);  // only the sentinel's name is new
  held.reset();
  std::thread again([&] {
    std::unique_ptr<TThreadLock> mine;
    got = TThreadLock::TryLock("services-test-held", mine);
  });
  again.join();
  EXPECT_TRUE(got);
}

TEST(NamedLocks, TwoThreadsExcludeEachOther) {
  long counter = 0;  // deliberately unsynchronised apart from the named lock
  auto work = [&](const char* name) {
    for (int i = 0; i < 20000; ++i) {
      auto lock = TThreadLock::Lock(name);
      long v = counter;
      std::atomic_signal_fence(std::memory_order_seq_cst);
      counter = v + 1;
    }
  };
  std::thread a(work, "services-test-counter"), b(work, "SERVICES-TEST-COUNTER");
  a.join();
  b.join();
  EXPECT_EQ(counter, 40000);
}

TEST(NamedLocks, ConcurrentRegistrationGivesOneSection) {
  const int32_t before = LockRegistry().Count();
  std::vector<TRTLCSSemaphore*> got(8);
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (size_t i = 0; i < got.size(); ++i)
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      got[i] = &LockRegistry().Register(i % 2 ? u"services-test-race" : u"Services-Test-RACE");
    });
  go = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<TRTLCSSemaphore*>(got.begin(), got.end()).size(), 1u);
  EXPECT_EQ(LockRegistry().Count(), before + 1);
}

TEST(Rotation, NormalizeAndAdd) {
  struct Case { int32_t in, out; };
  for (auto c : {Case{0, 0}, {45, 0}, {90, 90}, {135, 90}, {359, 270}, {360, 0}, {450, 90}, {-45, 0},
                 {-90, 270}, {-135, 270}, {-180, 180}, {-270, 90}, {-360, 0}, {INT32_MAX, 90},
                 {INT32_MIN, 270}})
    EXPECT_EQ(NormalizeRotation(c.in), c.out) << c.in;
  EXPECT_EQ(AddRotation(270, 180), 90);
  EXPECT_EQ(AddRotation(-90, 0), 270);
  EXPECT_EQ(AddRotation(90, 90), 180);
}

TEST(GpStatus, MapsFourStatusesAndTheRestToUnknown) {
  EXPECT_EQ(GpStatusToStatus(0), TLumarexStatus::lxOK);
  EXPECT_EQ(GpStatusToStatus(1), TLumarexStatus::lxGenericError);
  EXPECT_EQ(GpStatusToStatus(2), TLumarexStatus::lxInvalidParameter);
  EXPECT_EQ(GpStatusToStatus(3), TLumarexStatus::lxOutOfMemory);
  for (int32_t s : {4, 10, 21, -1}) EXPECT_EQ(GpStatusToStatus(s), TLumarexStatus::lxUnknownError) << s;
}

TEST(SharedTypes, EnumerationsAreTwoBytes) {
  static_assert(sizeof(TPdfColorSpace) == 2 && sizeof(TRasterizerMode) == 2 &&
                sizeof(TRasterizerDestLog) == 2 && sizeof(TRasterizerDestDev) == 2 &&
                sizeof(TTextExtractionOption) == 2 && sizeof(TLumarexStatus) == 2);
  static_assert(sizeof(TARGBColorByte) == 4 && offsetof(TARGBColorByte, Alpha) == 0 &&
                offsetof(TARGBColorByte, Blue) == 3);
  EXPECT_EQ(static_cast<int>(TPdfColorSpace::csDeviceN), 11);
  EXPECT_EQ(static_cast<int>(TRasterizerDestLog::rdlGPBitmap), 4);
  EXPECT_EQ(PDFFormatSettings.DecimalSeparator, '.');
}
