#include <gtest/gtest.h>

#include <string>

#include "core/InMemoryDocument.h"
#include "support/ZlibCompress.h"
#include "support/MessageCapture.h"

namespace vx {
namespace {

using vxtest::InMemoryDocument;

TEST(DocumentInfo, TextStringsWithAndWithoutByteOrderMark) {
  InMemoryDocument d;
  d.SetTrailer("<< /Root 1 0 R /Info 2 0 R >>");
  d.Add(1, "<< /Type /Catalog >>");
  d.Add(2,
        "<< /Title (Plain) /Author <FEFF00410308004200D8> /Subject <FFFE41000803> "
        "/Keywords <EFBBBF43C3A9> /Creator (\\223ve \\240 \\215x\\216 caf\\351) "
        "/Producer 3 0 R /Number 12 /Name /Named /CreationDate (D:2024) /Empty () >>");
  d.Add(3, "(By reference)");
  struct Case {
    const char* key;
    std::u16string text;
  };
  const Case cases[] = {
      {"Title", u"Plain"},
      {"Author", u"A\u0308B\u00d8"},          // UTF-16BE
      {"Subject", u"A\u0308"},                // UTF-16LE
      {"Keywords", u"C\u00e9"},               // UTF-8 with its mark
      {"Creator", u"\ufb01ve \u20ac \u201cx\u201d caf\u00e9"},  // PDFDocEncoding, not Windows-1252
      {"Producer", u"By reference"},
      {"Number", u""},
      {"Name", u""},
      {"CreationDate", u"D:2024"},
      {"Empty", u""},
      {"Missing", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(d.doc.GetPDFInformation(c.key), c.text) << c.key;
}

TEST(DocumentInfo, EntryHeldInAStreamIsDecoded) {
  InMemoryDocument d;
  d.SetTrailer("<< /Root 1 0 R /Info << /Title 4 0 R /Subject 5 0 R >> >>");
  d.Add(1, "<< /Type /Catalog >>");
  d.AddStream(4, "<< /Length 7 >>", "Stream!");
  d.AddStream(5, "<< /Filter /FlateDecode >>",
              vxtest::ZlibCompress(std::string("\xFE\xFF\x00O\x00K", 6)));
  EXPECT_EQ(d.doc.GetPDFInformation("Title"), u"Stream!");
  EXPECT_EQ(d.doc.GetPDFInformation("Subject"), u"OK");
}

TEST(DocumentInfo, NoInformationDictionary) {
  for (const char* trailer : {"<< /Root 1 0 R >>", "<< /Info 7 >>", "<< /Info 9 0 R >>"}) {
    InMemoryDocument d;
    d.SetTrailer(trailer);
    EXPECT_EQ(d.doc.GetPDFInformation("Title"), u"") << trailer;
  }
}

class Metadata : public ::testing::Test {
 protected:
  void SetUp() override {
    d.SetTrailer("<< /Root 1 0 R >>");
    d.Add(1, "<< /Type /Catalog /Metadata 5 0 R >>");
  }
  InMemoryDocument d;
};

TEST_F(Metadata, XmpIsReadAsUtf8OrMarkedUtf16) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"<x:xmpmeta>Caf\xC3\xA9 \xE2\x82\xAC</x:xmpmeta>", u"<x:xmpmeta>Caf\u00e9 \u20ac</x:xmpmeta>"},
      {"\xEF\xBB\xBF<x/>", u"<x/>"},
      {std::string("\xFE\xFF\x00<\x00\xE9\x00>", 8), u"<\u00e9>"},
      {std::string("\xFF\xFE<\x00\xE9\x00>\x00", 8), u"<\u00e9>"},
      {"bad \xE9 byte", u"bad \ufffd byte"},
  };
  for (const Case& c : cases) {
    InMemoryDocument doc;
    doc.SetTrailer("<< /Root 1 0 R >>");
    doc.Add(1, "<< /Type /Catalog /Metadata 5 0 R >>");
    doc.AddStream(5, "<< /Type /Metadata /Subtype /XML >>", c.bytes);
    EXPECT_EQ(doc.doc.GetMetaData(), c.text) << c.bytes;
  }
}

TEST_F(Metadata, DecodedThroughTheFilterChainAndSubtypeFollowed) {
  d.AddStream(5, "<< /Type /Metadata /Subtype 6 0 R /Filter [/ASCII85Decode /FlateDecode] >>",
              "Gau+>d'j)W!r)d?~>");
  d.Add(6, "/XML");
  EXPECT_EQ(d.doc.GetMetaData(), u"<x/>");
}

TEST_F(Metadata, OnlyAMetadataStreamOfSubtypeXml) {
  for (const char* dict : {"<< /Subtype /XML >>", "<< /Type /Metadata >>",
                           "<< /Type /Metadata /Subtype (XML) >>", "<< /Type /Meta /Subtype /XML >>",
                           "<< /Type /Metadata /Subtype /xml >>"}) {
    InMemoryDocument doc;
    doc.SetTrailer("<< /Root 1 0 R >>");
    doc.Add(1, "<< /Type /Catalog /Metadata 5 0 R >>");
    doc.AddStream(5, dict, "<x/>");
    EXPECT_EQ(doc.doc.GetMetaData(), u"") << dict;
  }
  d.Add(5, "<< /Type /Metadata /Subtype /XML >>");  // a dictionary, not a stream
  EXPECT_EQ(d.doc.GetMetaData(), u"");
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A packet or an entry beyond its ceiling is reported and not returned; one just within it is.
TEST(DocumentTextCeilings, LargeMetadataAndInformationAreNotReturned) {
  struct Case { const char* what; size_t size; bool returned; };
  const Case metadata[] = {{"at the ceiling", kMaxMetadataSize, true}, {"one byte more", kMaxMetadataSize + 1, false}};
  for (const Case& c : metadata) {
    vxtest::InMemoryDocument d;
    vxtest::MessageCapture messages;
    d.SetTrailer("<< /Root 1 0 R >>");
    d.Add(1, "<< /Type /Catalog /Metadata 5 0 R >>");
    d.AddStream(5, "<< /Type /Metadata /Subtype /XML /Filter /FlateDecode >>",
                vxtest::ZlibCompress(std::string(c.size, ' '), 9));
    EXPECT_EQ(d.doc.GetMetaData().size(), c.returned ? c.size : 0u) << c.what;
    EXPECT_EQ(messages.Contains("XMP metadata larger than 16777216 bytes is not returned"), !c.returned) << c.what;
  }
  const Case info[] = {{"at the ceiling", kMaxInfoStringSize, true}, {"one byte more", kMaxInfoStringSize + 1, false}};
  for (const Case& c : info) {
    vxtest::InMemoryDocument d;
    vxtest::MessageCapture messages;
    d.SetTrailer("<< /Root 1 0 R /Info 2 0 R >>");
    d.Add(1, "<< /Type /Catalog >>");
    d.Add(2, "<< /Title (" + std::string(c.size, 'a') + ") /Subject 3 0 R >>");
    d.AddStream(3, "<< /Filter /FlateDecode >>", vxtest::ZlibCompress(std::string(c.size, 'b'), 9));
    EXPECT_EQ(d.doc.GetPDFInformation("Title").size(), c.returned ? c.size : 0u) << c.what;
    EXPECT_EQ(d.doc.GetPDFInformation("Subject").size(), c.returned ? c.size : 0u) << c.what;
    EXPECT_EQ(messages.Contains("Document information entry Subject larger than 1048576 bytes is not returned"),
              !c.returned)
        << c.what;
  }
}

}  // namespace
}  // namespace vx
