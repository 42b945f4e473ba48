#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/CodePage.h"
#include "core/uGlobals.h"

using namespace vx;

namespace {

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "vxfs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::u16string Name(const std::string& leaf) const { return AnsiToUtf16(dir_ + "/" + leaf); }
  std::string Utf8(const std::string& leaf) const { return dir_ + "/" + leaf; }
  std::string dir_;
};

std::string ReadAll(TStream& s) {
  std::string out(static_cast<size_t>(s.Size()), '\0');
  s.SetPosition(0);
  s.ReadBuffer(out.data(), static_cast<int64_t>(out.size()));
  return out;
}

template <class E>
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "(nothing raised)";
}

}  // namespace

TEST_F(FileStreamTest, OpenAndCreateFailuresCarryTheirMessages) {
  const std::string missing = Utf8("missing.pdf");
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStreamEx f(Name("missing.pdf"), fmOpenRead | fmShareDenyNone); }),
            "Cannot open file " + missing);
  const std::string nodir = Utf8("no/such/dir.pdf");
  EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStreamEx f(Name("no/such/dir.pdf"), fmCreate); }),
            "Cannot create file " + nodir);
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStreamEx::CreateA(missing, fmOpenRead); }),
            "Cannot open file " + missing);
  // A directory is not a file to stream.
  EXPECT_THROW(TFileStreamEx(AnsiToUtf16(dir_), fmOpenRead), EFOpenError);
  // The errors are library exceptions, so the loader's handlers see them.
  EXPECT_THROW(TFileStreamEx(Name("missing.pdf"), fmOpenRead), Exception);
}

TEST_F(FileStreamTest, OnlyTheDefinedModesOpen) {
  SaveStringToFile("abc", Name("a.bin"));
  for (uint16_t mode : {0x00, 0x01, 0x02, 0x10, 0x20, 0x30, 0x40, 0x42, 0x21}) {
    EXPECT_NO_THROW(TFileStreamEx(Name("a.bin"), mode)) << std::hex << mode;
  }
  for (uint16_t mode : {0x03, 0x04, 0x08, 0x50, 0xF0, 0x100, 0x8000, 0xFF01}) {
    EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStreamEx f(Name("a.bin"), mode); }),
              "Cannot open file " + Utf8("a.bin"))
        << std::hex << mode;
  }
}

TEST_F(FileStreamTest, SaveStringToFileReplacesAndRoundTrips) {
  const std::string data("line\r\n\0\xff end", 12);
  SaveStringToFile("a much longer previous content", Name("out.bin"));
  SaveStringToFile(data, Name("out.bin"));
  TFileStreamEx f(Name("out.bin"), fmOpenRead | fmShareDenyWrite);
  EXPECT_EQ(f.Size(), 12);
  EXPECT_EQ(ReadAll(f), data);
  EXPECT_THROW(SaveStringToFile("x", Name("no/dir/x")), EFCreateError);
}

TEST_F(FileStreamTest, AccessFollowsTheMode) {
  SaveStringToFile("0123456789", Name("rw.bin"));
  {
    TFileStreamEx ro(Name("rw.bin"), fmOpenRead);
    EXPECT_EQ(ro.Write("x", 1), 0);
    EXPECT_THROW(ro.WriteBuffer("x", 1), EWriteError);
    char buf[4];
    EXPECT_EQ(ro.Seek(-3, TSeekOrigin::soEnd), 7);
    EXPECT_EQ(ro.Read(buf, 4), 3);
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(ro.Read(buf, 4), 0);
    EXPECT_THROW(ro.ReadBuffer(buf, 1), EReadError);
    EXPECT_EQ(ro.Seek(-1, TSeekOrigin::soBeginning), -1);
  }
  {
    TFileStreamEx rw(Name("rw.bin"), fmOpenReadWrite | fmShareExclusive);
    rw.Seek(2, TSeekOrigin::soBeginning);
    rw.WriteBuffer("AB", 2);
    EXPECT_EQ(rw.Position(), 4);
    rw.SetSize(6);
    EXPECT_EQ(ReadAll(rw), "01AB45");
  }
  {
    TFileStreamEx wo(Name("rw.bin"), fmOpenWrite);
    char c;
    EXPECT_EQ(wo.Read(&c, 1), 0);
  }
}

TEST_F(FileStreamTest, NonAsciiNamesAndByteNames) {
  const std::u16string name = Name("caf\xe9.pdf") ;  // é in the ANSI code page
  SaveStringToFile("x", name);
  struct stat st;
  EXPECT_EQ(::stat(Utf8("caf\xc3\xa9.pdf").c_str(), &st), 0) << "UTF-16 names reach the file system as UTF-8";
  auto f = TFileStreamEx::CreateA(Utf8("caf\xc3\xa9.pdf"), fmOpenRead);
  EXPECT_EQ(f->Size(), 1);
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStreamEx g(Name("\xe9t\xe9.pdf"), fmOpenRead); }),
            "Cannot open file " + Utf8("\xe9t\xe9.pdf"));  // the message is in the ANSI code page
  EXPECT_THROW(TFileStreamEx(std::u16string(u"a\0b", 3), fmCreate), EFCreateError);
}
