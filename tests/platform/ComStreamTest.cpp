#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/com/ComStreams.h"

using vx::TSeekOrigin;
using vx::com::TOleStream;

TEST(ComStreams, MemoryStreamReadsSeeksAndGrows) {
  IStream* s = nullptr;
  ASSERT_EQ(VxlCreateStreamOnMemory("hello", 5, &s), VXL_S_OK);
  {
    TOleStream ole(s);
    EXPECT_EQ(ole.Size(), 5);
    char buf[8] = {};
    EXPECT_EQ(ole.Read(buf, 8), 5);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(ole.Seek(-2, TSeekOrigin::soEnd), 3);
    EXPECT_EQ(ole.Write("LOWORLD", 7), 7);
    EXPECT_EQ(ole.Size(), 10);
    EXPECT_EQ(ole.Seek(-1, TSeekOrigin::soBeginning), -1);  // negative target refused
    EXPECT_EQ(ole.Position(), 10);
  }
  // The adapter released its own reference only.
  EXPECT_EQ(s->Release(), 0u);
}

TEST(ComStreams, FileStreamIsReadOnlyAndReportsItsSize) {
  std::string path = testing::TempDir() + "vx_com_stream.bin";
  { std::ofstream(path, std::ios::binary) << "0123456789"; }
  IStream* s = nullptr;
  ASSERT_EQ(VxlCreateStreamOnFile(path.c_str(), &s), VXL_S_OK);
  TOleStream ole(s);
  VxlStreamRelease(s);
  EXPECT_EQ(ole.Size(), 10);
  ole.Seek(4, TSeekOrigin::soBeginning);
  char buf[3] = {};
  EXPECT_EQ(ole.Read(buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "45");
  EXPECT_EQ(ole.Write("x", 1), 0);
  std::remove(path.c_str());
}

TEST(ComStreams, BadArgumentsGiveErrors) {
  IStream* s = reinterpret_cast<IStream*>(1);
  EXPECT_EQ(VxlCreateStreamOnFile("/nonexistent/file.pdf", &s), VXL_STG_E_FILENOTFOUND);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(VxlCreateStreamOnMemory(nullptr, 3, &s), VXL_E_POINTER);
  EXPECT_EQ(VxlCreateStreamOnMemory(nullptr, 0, nullptr), VXL_E_POINTER);
  ASSERT_EQ(VxlCreateStreamOnMemory(nullptr, 0, &s), VXL_S_OK);
  void* q = nullptr;
  EXPECT_EQ(s->QueryInterface(vx::com::IID_IStream, &q), VXL_S_OK);
  EXPECT_EQ(q, s);
  s->Release();
  EXPECT_EQ(s->QueryInterface(VxlGUID{1, 2, 3, {}}, &q), VXL_E_NOINTERFACE);
  EXPECT_EQ(s->Release(), 0u);
}
