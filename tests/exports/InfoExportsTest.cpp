// Document information, metadata and the lifetime of returned strings.
#include <gtest/gtest.h>
#include <vexlarion/vexlarion.h>

#include "exports/ExportFixtures.h"
#include "support/BombStreams.h"
#include "support/ChildPeak.h"

namespace vxtest {
namespace {

TEST(InfoExports, DescriptionsOfTheSample) {
  Handle h(LoadFile(kSamplePdf));
  ASSERT_TRUE(h);
  const char* expected[] = {
      "1.4",                                        // 0: header version
      "The vexlarion developers",                   // Author
      "Vexlarion sample document",                  // Title
      "A small file for the tests and the README",  // Subject
      "pdf, sample, vexlarion",                     // Keywords
      "make-sample.py",                             // Creator
      "vexlarion tests",                            // Producer
      "D:20240102030405Z",                          // CreationDate
      "D:20240203040506Z",                          // ModDate
  };
  for (int i = 0; i <= 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(U8(VEXLARION_GetDescriptionW2(h.get(), i)), expected[i]);
  }
  for (int i : {9, -1, 1000, INT32_MIN}) {
    SCOPED_TRACE(i);
    const char16_t* s = VEXLARION_GetDescriptionW2(h.get(), i);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[0], u'\0');
  }
}

TEST(InfoExports, VersionOfTheHeader) {
  ScratchDir dir;
  for (const char* version : {"1.4", "1.7", "2.0"}) {
    SCOPED_TRACE(version);
    Handle h(LoadFile(dir.Write(std::string(version) + ".pdf", PagesPdf({{612, 792}}, version))));
    ASSERT_TRUE(h);
    EXPECT_EQ(U8(VEXLARION_GetDescriptionW2(h.get(), 0)), version);
  }
}

// Entries that are absent or not strings give "", never nil.
TEST(InfoExports, MissingEntriesAndNoMetadata) {
  ScratchDir dir;
  Handle h(
      LoadFile(dir.Write("sparse.pdf", PagesPdf({{612, 792}}, "1.7", "/Title (Only a title) /Author 12"))));
  ASSERT_TRUE(h);
  EXPECT_EQ(U8(VEXLARION_GetDescriptionW2(h.get(), 2)), "Only a title");
  for (int i = 1; i <= 8; ++i) {
    if (i == 2) continue;
    SCOPED_TRACE(i);
    EXPECT_EQ(U8(VEXLARION_GetDescriptionW2(h.get(), i)), "");
  }
  EXPECT_EQ(U8(VEXLARION_GetMetadataW2(h.get())), "");
}

TEST(InfoExports, MetadataPacket) {
  Handle h(LoadFile(kSamplePdf));
  ASSERT_TRUE(h);
  const std::string xmp = U8(VEXLARION_GetMetadataW2(h.get()));
  EXPECT_EQ(xmp.rfind("<?xpacket begin=", 0), 0u);
  EXPECT_NE(xmp.find("<rdf:li xml:lang=\"x-default\">Vexlarion sample document</rdf:li>"), std::string::npos);
  EXPECT_EQ(xmp.substr(xmp.size() - 19), "<?xpacket end=\"r\"?>");
}

// A returned string stays as it was until the next string call on the same handle; calls on
// other handles do not touch it.
TEST(InfoExports, ReturnedStringLivesUntilTheNextStringCall) {
  Handle a(LoadFile(kSamplePdf));
  Handle b(LoadFile(kSamplePdf));
  ASSERT_TRUE(a && b);
  const char16_t* title = VEXLARION_GetDescriptionW2(a.get(), 2);
  VEXLARION_GetDescriptionW2(b.get(), 1);
  VEXLARION_GetMetadataW2(b.get());
  VEXLARION_PageCount2(a.get());
  VEXLARION_SelectPage2(a.get(), 3);
  VEXLARION_PageWidth2(a.get());
  VEXLARION_SetFieldDelimiterW2(a.get(), u";");
  EXPECT_EQ(U8(title), "Vexlarion sample document");
  const char16_t* author = VEXLARION_GetDescriptionW2(a.get(), 1);
  EXPECT_EQ(U8(author), "The vexlarion developers");
}

// The previous result is freed before the next is built: a second read of a large packet costs
// no more than the first.
TEST(InfoExports, AnotherStringCallDoesNotHoldThePreviousResult) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine";
#endif
  PdfWriter w;
  w.Add("<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>");
  w.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  w.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  constexpr size_t kSpaces = size_t(15) << 20;  // 30 MiB as UTF-16, within the packet's ceiling
  w.AddStream("/Type /Metadata /Subtype /XML /Filter /FlateDecode", DeflateRun("<x>", ' ', kSpaces, "</x>"));
  w.SetTrailer("/Root 1 0 R");
  ScratchDir dir;
  Handle h(LoadFile(dir.Write("packet.pdf", w.Build())));
  ASSERT_TRUE(h);
  auto read = [&h](int times) {
    return ChildPeakMiB([&h, times] {
      for (int i = 0; i < times; ++i) {
        const char16_t* s = VEXLARION_GetMetadataW2(h.get());
        if (std::char_traits<char16_t>::length(s) != kSpaces + 7) std::_Exit(3);
      }
    });
  };
  const double once = read(1), twice = read(2);
  ASSERT_GE(once, 0);
  ASSERT_GE(twice, 0);
  EXPECT_LT(twice - once, 10) << once;
}

}  // namespace
}  // namespace vxtest
