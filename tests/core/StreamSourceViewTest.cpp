// Streams of a document held in memory view their raw bytes inside the document's source
// instead of copying them; bytes that do not stand in the source as they are stay owned.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LoaderFixtures.h"
#include "core/uPDFParser.h"
#include "platform/Streams.h"
#include "support/PdfWriter.h"

using namespace vx;
using namespace loadertest;

namespace {

const std::string kContent = "BT /F1 12 Tf 72 712 Td (viewed) Tj ET";

// Whether Bytes lie inside the document's source buffer.
bool InsideSource(const TPDFDocument& doc, std::string_view bytes) {
  if (!doc.FPDFStringData || bytes.empty()) return false;
  const std::less_equal<const char*> le;
  const std::string& source = *doc.FPDFStringData;
  return le(source.data(), bytes.data()) && le(bytes.data() + bytes.size(), source.data() + source.size());
}

// Catalogue, tree and page (1-3), a plain stream 4 and a compressed stream 5.
vxtest::PdfWriter StreamsWriter() {
  vxtest::PdfWriter w = MinimalWriter();
  w.SetStream(4, "", kContent);
  w.SetStream(5, "/Filter /FlateDecode", vxtest::PdfWriter::Deflate(kContent));
  return w;
}

}  // namespace

TEST(StreamSourceView, StreamsOfAMemorySourceViewTheirBytes) {
  struct Case {
    const char* name;
    std::function<TLumarexStatus(TPDFDocument&, const std::string&)> load;
  };
  const Case cases[] = {
      {"from a string", [](TPDFDocument& d, const std::string& pdf) { return d.LoadPDF(pdf); }},
      {"from a stream read whole",
       [](TPDFDocument& d, const std::string& pdf) {
         TMemoryStream s(pdf);  // read whole, not kept
         return d.LoadPDF(&s);
       }},
  };
  const std::string pdf = StreamsWriter().Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFDocument doc;
    ASSERT_EQ(c.load(doc, pdf), lxOK);
    ASSERT_EQ(doc.PDFSource(), TPDFSource::scMemoryString);
    TPDFStream* plain = AsStream(Obj(doc, 4));
    TPDFStream* packed = AsStream(Obj(doc, 5));
    ASSERT_TRUE(plain && packed);
    EXPECT_TRUE(plain->RawIsView() && packed->RawIsView());
    EXPECT_TRUE(InsideSource(doc, plain->StrValue()));
    EXPECT_TRUE(InsideSource(doc, packed->StrValue()));
    EXPECT_EQ(plain->StrValue(), kContent);
    EXPECT_EQ(packed->StrValue(), vxtest::PdfWriter::Deflate(kContent));
    EXPECT_EQ(packed->AsAnsiString(), "<<\n/Filter /FlateDecode\n/Length " +
                                          std::to_string(packed->StrValue().size()) + "\n>>\nstream\n" +
                                          std::string(packed->StrValue()) + "\nendstream");
    // Decoding reads the view; the decoded bytes are owned, the view is let go as a copy was.
    EXPECT_EQ(packed->Unfilter(), kContent);
    EXPECT_EQ(plain->Unfilter(), kContent);
    EXPECT_FALSE(plain->RawIsView() || packed->RawIsView());
    EXPECT_TRUE(plain->StrValue().empty() && packed->StrValue().empty());
    EXPECT_FALSE(InsideSource(doc, plain->FUnfiltredValue));
  }
}

TEST(StreamSourceView, KeptRawViewsDecodeAgainAfterARelease) {
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(StreamsWriter().Build()), lxOK);
  TPDFStream* packed = AsStream(Obj(doc, 5));
  ASSERT_NE(packed, nullptr);
  packed->FKeepRaw = true;
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(packed->Unfilter(), kContent) << round;
    EXPECT_TRUE(packed->RawIsView());
    EXPECT_TRUE(packed->ReleaseDecoded());
    EXPECT_TRUE(InsideSource(doc, packed->StrValue()));
  }
  packed->SetValue(vxtest::PdfWriter::Deflate("new"));  // stored bytes replace the view
  EXPECT_FALSE(packed->RawIsView());
  EXPECT_EQ(packed->Unfilter(), "new");
}

TEST(StreamSourceView, BytesThatAreNotTheSourceStayOwned) {
  // A stream inside an object stream stands in decoded bytes, not in the source.
  vxtest::PdfWriter w = MinimalWriter();
  w.Set(4, "<< /Length 6 >>\nstream\nmember\nendstream");
  w.AddObjectStream({4});
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(w.BuildWithXRefStream()), lxOK);
  TPDFStream* member = AsStream(Obj(doc, 4));
  ASSERT_NE(member, nullptr);
  EXPECT_FALSE(member->RawIsView());
  EXPECT_EQ(member->StrValue(), "member");

  // Streams built by code own their bytes.
  TPDFStream* built = doc.CreateObjectStream("built");
  EXPECT_FALSE(built->RawIsView());
  EXPECT_EQ(built->StrValue(), "built");
}

TEST(StreamSourceView, AViewOutlivesTheSourceItCameFrom) {
  // Loading again replaces the document's source; objects already decoded keep theirs alive.
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(StreamsWriter().Build()), lxOK);
  TPDFStream* plain = AsStream(Obj(doc, 4));
  ASSERT_NE(plain, nullptr);
  ASSERT_TRUE(plain->RawIsView());
  vxtest::PdfWriter other = MinimalWriter();
  other.SetStream(4, "", std::string(kContent.size(), 'x'));
  ASSERT_EQ(doc.LoadPDF(other.Build()), lxOK);
  EXPECT_FALSE(InsideSource(doc, plain->StrValue()));
  EXPECT_EQ(plain->StrValue(), kContent);
  EXPECT_EQ(plain->Unfilter(), kContent);
}
