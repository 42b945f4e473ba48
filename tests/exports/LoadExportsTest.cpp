// Loading from files and host streams, and closing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vexlarion/vexlarion.h>

#include <atomic>
#include <cstring>
#include <string>

#include "exports/ExportFixtures.h"
#include "support/MessageCapture.h"

namespace vxtest {
namespace {

// Messages would be shown: every failure below must be silent unless the Part gives a text.
class LoadExports : public ::testing::Test {
 protected:
  void SetUp() override { VEXLARION_SetSilentMode(0); }
  void TearDown() override { VEXLARION_SetSilentMode(1); }
  MessageCapture messages;
  ScratchDir dir;
};

TEST_F(LoadExports, SampleFileLoads) {
  Handle h(LoadFile(kSamplePdf));
  ASSERT_TRUE(h);
  EXPECT_EQ(VEXLARION_PageCount2(h.get()), 3);
  EXPECT_TRUE(messages.Texts().empty());
}

// Names that are no loadable file give nil without a message.
TEST_F(LoadExports, NoDocumentWithoutMessage) {
  const auto text = dir.Write("notes.txt", "These are not the bytes of a PDF file.\n");
  const auto empty = dir.Write("empty.pdf", "");
  const struct {
    std::string name;
    std::string path;
  } cases[] = {
      {"missing file", (dir.Path() / "missing.pdf").string()},
      {"text file", text.string()},
      {"empty file", empty.string()},
      {"directory", dir.Path().string()},
      {"empty name", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VEXLARION_LoadFromFileW2(U16(c.path).c_str()), nullptr);
  }
  EXPECT_EQ(VEXLARION_LoadFromFileW2(nullptr), nullptr);
  EXPECT_TRUE(messages.Texts().empty()) << messages.Utf8().front();
}

TEST_F(LoadExports, UnreadableFileReportsTheOpenError) {
  const auto p = dir.Write("locked.pdf", PagesPdf({{612, 792}}));
  ::chmod(p.c_str(), 0);
  if (::access(p.c_str(), R_OK) == 0) GTEST_SKIP() << "running with rights that read any file";
  EXPECT_EQ(LoadFile(p), nullptr);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Utf8()[0].rfind("PDF LoadFromFile error: Cannot open file ", 0), 0u)
      << messages.Utf8()[0];
}

// Non-ASCII names, including characters outside the Basic Multilingual Plane, reach the file.
TEST_F(LoadExports, UnicodeFileNames) {
  const auto p =
      dir.Write("d\xC3\xA9j\xC3\xA0-\xD0\xB6-\xF0\x9F\x93\x84.pdf", PagesPdf({{612, 792}, {300, 400}}));
  Handle h(LoadFile(p));
  ASSERT_TRUE(h);
  EXPECT_EQ(VEXLARION_PageCount2(h.get()), 2);
  // An unpaired surrogate names no file.
  std::u16string broken = U16((dir.Path() / "x").string());
  broken += u'\xD83D';
  broken += u".pdf";
  EXPECT_EQ(VEXLARION_LoadFromFileW2(broken.c_str()), nullptr);
}

TEST_F(LoadExports, CloseNilTwiceAndUnknown) {
  EXPECT_EQ(VEXLARION_Close(nullptr), 0);
  VXL_HANDLE h = LoadFile(kSamplePdf);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(VEXLARION_Close(h), 1);
  EXPECT_EQ(VEXLARION_Close(h), 0);
  int local = 0;
  EXPECT_EQ(VEXLARION_Close(reinterpret_cast<VXL_HANDLE>(&local)), 0);
}

// Handles are never reused: a closed handle stays dead while new documents open.
TEST_F(LoadExports, ClosedHandleNeverComesBack) {
  VXL_HANDLE old = LoadFile(kSamplePdf);
  ASSERT_NE(old, nullptr);
  VEXLARION_Close(old);
  for (int i = 0; i < 20; ++i) {
    Handle h(LoadFile(kSamplePdf));
    ASSERT_TRUE(h);
    EXPECT_NE(h.get(), old);
  }
  EXPECT_EQ(VEXLARION_PageCount2(old), 0);
}

// ---- Streams ---------------------------------------------------------------------------------

std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(LoadExports, StreamLoadHoldsItsOwnReference) {
  const std::string pdf = ReadAll(kSamplePdf);
  IStream* s = nullptr;
  ASSERT_EQ(VxlCreateStreamOnMemory(pdf.data(), pdf.size(), &s), VXL_S_OK);
  Handle h(VEXLARION_LoadFromStream2(s));
  EXPECT_EQ(s->Release(), 1u);  // the handle's adapter holds the other one
  ASSERT_TRUE(h);
  EXPECT_EQ(VEXLARION_PageCount2(h.get()), 3);
  EXPECT_EQ(VEXLARION_LoadFromStream2(nullptr), nullptr);
}

TEST_F(LoadExports, StreamThatIsNoPdfGivesNilWithoutMessage) {
  const std::string junk = "GIF89a not a PDF";
  IStream* s = nullptr;
  ASSERT_EQ(VxlCreateStreamOnMemory(junk.data(), junk.size(), &s), VXL_S_OK);
  EXPECT_EQ(VEXLARION_LoadFromStream2(s), nullptr);
  EXPECT_EQ(s->Release(), 0u);  // nothing of the failed load keeps a reference
  EXPECT_TRUE(messages.Texts().empty());
}

// A host stream that claims more bytes than it delivers: the load fails with the Part's text.
class FailingStream final : public IStream {
 public:
  explicit FailingStream(std::string data, uint64_t claimed) : data_(std::move(data)), claimed_(claimed) {}
  HRESULT QueryInterface(const VxlGUID&, void** ppv) override {
    *ppv = this;
    AddRef();
    return VXL_S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }  // lives on the test's stack
  HRESULT Read(void* pv, ULONG cb, ULONG* got) override {
    const uint64_t n = pos_ < data_.size() ? std::min<uint64_t>(cb, data_.size() - pos_) : 0;
    std::memcpy(pv, data_.data() + pos_, n);
    pos_ += n;
    if (got) *got = static_cast<ULONG>(n);
    return n == cb ? VXL_S_OK : VXL_STG_E_READFAULT;
  }
  HRESULT Write(const void*, ULONG, ULONG*) override { return VXL_STG_E_ACCESSDENIED; }
  HRESULT Seek(int64_t move, DWORD origin, uint64_t* newPos) override {
    const int64_t base = origin == VXL_STREAM_SEEK_SET   ? 0
                         : origin == VXL_STREAM_SEEK_CUR ? int64_t(pos_)
                                                         : int64_t(claimed_);
    pos_ = static_cast<uint64_t>(base + move);
    if (newPos) *newPos = pos_;
    return VXL_S_OK;
  }
  HRESULT SetSize(uint64_t) override { return VXL_E_NOTIMPL; }
  HRESULT CopyTo(IStream*, uint64_t, uint64_t*, uint64_t*) override { return VXL_E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return VXL_S_OK; }
  HRESULT Revert() override { return VXL_E_NOTIMPL; }
  HRESULT LockRegion(uint64_t, uint64_t, DWORD) override { return VXL_E_NOTIMPL; }
  HRESULT UnlockRegion(uint64_t, uint64_t, DWORD) override { return VXL_E_NOTIMPL; }
  HRESULT Stat(VxlSTATSTG* st, DWORD) override {
    std::memset(st, 0, sizeof *st);
    st->cbSize = claimed_;
    return VXL_S_OK;
  }
  HRESULT Clone(IStream** pp) override {
    *pp = nullptr;
    return VXL_E_NOTIMPL;
  }
  int refs() const { return refs_; }

 private:
  std::string data_;
  uint64_t claimed_;
  uint64_t pos_ = 0;
  std::atomic<int> refs_{1};
};

TEST_F(LoadExports, StreamReadFailureIsReported) {
  const std::string pdf = PagesPdf({{612, 792}});
  FailingStream s(pdf.substr(0, pdf.size() / 2), pdf.size());
  EXPECT_EQ(VEXLARION_LoadFromStream2(&s), nullptr);
  EXPECT_EQ(s.refs(), 1);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Utf8()[0], "PDF parsing error code Load:Stream read error");
}

// Sources of 50,000,000 bytes and more are read on demand: the host may release its stream at
// once, and objects that lie far into it are read after the load.
TEST_F(LoadExports, LargeStreamStaysReadableAfterTheLoad) {
  PdfWriter w("1.5");
  w.Set(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>");
  w.Set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  w.SetStream(3, "", std::string(60000000, 'x'));
  w.Set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 500] /Rotate 180 >>");
  w.SetStream(5, "/Type /Metadata /Subtype /XML", "<x:xmpmeta>far away</x:xmpmeta>");
  w.Set(6, "<< /Title (Read on demand) >>");
  w.SetTrailer("/Root 1 0 R /Info 6 0 R");
  std::string pdf = w.Build();
  ASSERT_GE(pdf.size(), 60000000u);
  IStream* s = nullptr;
  ASSERT_EQ(VxlCreateStreamOnMemory(pdf.data(), pdf.size(), &s), VXL_S_OK);
  pdf = std::string();
  Handle h(VEXLARION_LoadFromStream2(s));
  s->Release();
  ASSERT_TRUE(h);
  EXPECT_EQ(VEXLARION_PageCount2(h.get()), 1);
  EXPECT_EQ(VEXLARION_PageWidth2(h.get()), 300.0);
  EXPECT_EQ(VEXLARION_PageHeight2(h.get()), 500.0);
  EXPECT_EQ(VEXLARION_PageRotation2(h.get()), 180);
  EXPECT_EQ(U8(VEXLARION_GetDescriptionW2(h.get(), 2)), "Read on demand");
  EXPECT_EQ(U8(VEXLARION_GetMetadataW2(h.get())), "<x:xmpmeta>far away</x:xmpmeta>");
}

}  // namespace
}  // namespace vxtest
