#include <gtest/gtest.h>

#include <string>

#include "platform/Streams.h"

using namespace vx;

TEST(MemoryStream, GrowsZeroFillsAndSeeks) {
  TMemoryStream m;
  m.WriteBuffer("abc", 3);
  EXPECT_EQ(m.Size(), 3);
  EXPECT_EQ(m.Seek(5, TSeekOrigin::soBeginning), 5);  // past the end is allowed
  char buf[8];
  EXPECT_EQ(m.Read(buf, 8), 0);
  m.WriteBuffer("d", 1);
  EXPECT_EQ(m.View(), std::string("abc\0\0d", 6));
  EXPECT_EQ(m.Seek(-10, TSeekOrigin::soCurrent), -1);
  EXPECT_EQ(m.Position(), 6);
  EXPECT_EQ(m.Seek(-2, TSeekOrigin::soEnd), 4);
  EXPECT_EQ(m.Read(buf, 8), 2);
  EXPECT_EQ(m.Read(buf, -1), 0);
  m.SetSize(2);
  EXPECT_EQ(m.Position(), 2);
  EXPECT_EQ(m.View(), "ab");
  std::string taken = m.TakeData();
  EXPECT_EQ(taken, "ab");
  EXPECT_EQ(m.Size(), 0);
  EXPECT_EQ(m.Seek(INT64_MAX, TSeekOrigin::soBeginning), INT64_MAX);
  EXPECT_EQ(m.Seek(1, TSeekOrigin::soCurrent), -1);  // would overflow
  EXPECT_EQ(m.Write("x", 1), 0);
}

TEST(ReadOnlyMemoryStream, ViewsWithoutCopyAndRefusesWrites) {
  const std::string data = "0123456789";
  TReadOnlyMemoryStream v(data);
  EXPECT_EQ(v.Memory(), data.data());
  EXPECT_EQ(v.Size(), 10);
  char buf[4];
  v.SetPosition(8);
  EXPECT_EQ(v.Read(buf, 4), 2);
  EXPECT_EQ(std::string(buf, 2), "89");
  EXPECT_EQ(v.Write("x", 1), 0);
  EXPECT_THROW(v.WriteBuffer("x", 1), EWriteError);
  EXPECT_THROW(v.SetSize(3), EStreamError);
  EXPECT_THROW(v.ReadBuffer(buf, 1), EReadError);
  TReadOnlyMemoryStream neg(data.data(), -5);
  EXPECT_EQ(neg.Size(), 0);
}

TEST(Streams, CopyFromWholeSourceOrCount) {
  std::string big(200000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  TReadOnlyMemoryStream src(big);
  src.SetPosition(123);
  TMemoryStream dst;
  EXPECT_EQ(dst.CopyFrom(src, 0), static_cast<int64_t>(big.size()));  // 0: everything from the start
  EXPECT_EQ(dst.View(), big);
  src.SetPosition(10);
  TMemoryStream part;
  EXPECT_EQ(part.CopyFrom(src, 5), 5);
  EXPECT_EQ(part.View(), big.substr(10, 5));
  src.SetPosition(big.size() - 2);
  EXPECT_THROW(part.CopyFrom(src, 5), EReadError);
}
