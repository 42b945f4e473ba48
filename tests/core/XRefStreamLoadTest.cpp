// Whole files whose cross-reference stream is valid but unusual, or damaged in ways the repair
// path must get past.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "LoaderFixtures.h"
#include "core/DecodeLimits.h"
#include "support/BombStreams.h"
#include "support/MessageCapture.h"

using namespace vx;
using namespace loadertest;

namespace {

// Replaces the first From after At by To, which has the same length.
void Patch(std::string& pdf, size_t at, const std::string& from, const std::string& to) {
  ASSERT_EQ(from.size(), to.size());
  const size_t p = pdf.find(from, at);
  ASSERT_NE(p, std::string::npos) << from;
  pdf.replace(p, from.size(), to);
}

}  // namespace

TEST(XRefStreamLoad, FieldsWiderThanFourBytesAreReadExactly) {
  for (int w2 : {5, 8}) {
    vxtest::PdfWriter w = MinimalWriter();
    vxtest::PdfWriter::XRefStreamOptions options;
    options.w[1] = w2;
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(w.BuildWithXRefStream(options)), lxOK) << w2;
    EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrStream) << w2;
    EXPECT_EQ(NameOf(doc, 3, "Marker"), "Original") << w2;
  }
}

TEST(XRefStreamLoad, RowsBeyondSizeAreRead) {
  // /Size one too small (and far too small) while the rows list every object, with and
  // without /Index.
  for (bool withIndex : {true, false}) {
    for (const char* size : {"4", "1"}) {
      vxtest::PdfWriter w = MinimalWriter();
      w.SetTrailer(std::string("/Root 1 0 R /Size ") + size);
      std::string pdf = w.BuildWithXRefStream();
      if (!withIndex) Patch(pdf, w.XRefOffset(), "/Index [0 5 ]", "             ");
      TPDFDocument doc;
      ASSERT_EQ(doc.LoadPDF(pdf), lxOK) << withIndex << size;
      EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrStream) << withIndex << size;
      EXPECT_EQ(NameOf(doc, 3, "Marker"), "Original") << withIndex << size;
      // The last row, one past /Size 4, lists the cross-reference stream itself.
      EXPECT_NE(doc.LookupIndirectObject(4, 0), nullptr) << withIndex << size;
    }
  }
}

TEST(XRefStreamLoad, UnusableRowsFallBackToTheRepairScan) {
  // No row gives the root: fields too wide to hold, a subsection starting near 2^63, offsets
  // past the end of the file, a generation of 2^32. The trailer is the stream's dictionary.
  struct Case {
    const char* name;
    int w[3];
    std::string from, to;  // patched into the cross-reference stream's dictionary
    unsigned long long catalogOffset;  // 0: the real one
    unsigned long long catalogGen;
  };
  const Case cases[] = {
      {"nine-byte offsets", {1, 9, 2}, "", "", 0, 0},
      {"start near 2^63", {1, 4, 2}, "/Index [0 5 ]", "/Index [9223372036854775807 5]", 0, 0},
      {"offset past the end", {1, 8, 2}, "", "", 1ull << 40, 0},
      {"generation 2^32", {1, 4, 5}, "", "", 0, 1ull << 32},
  };
  for (const Case& c : cases) {
    vxtest::PdfWriter w = MinimalWriter();
    vxtest::PdfWriter::XRefStreamOptions options;
    std::copy(std::begin(c.w), std::end(c.w), options.w);
    std::string pdf = w.BuildWithXRefStream(options);
    if (c.catalogOffset || c.catalogGen) {
      w.OverrideRow(1, 1, c.catalogOffset ? c.catalogOffset : w.Offset(1), c.catalogGen);
      pdf = w.BuildWithXRefStream(options);
    }
    if (!c.from.empty()) {
      const size_t at = pdf.find(c.from, w.XRefOffset());
      ASSERT_NE(at, std::string::npos) << c.name;
      pdf.replace(at, c.from.size(), c.to);
      pdf.replace(pdf.rfind("startxref"), std::string::npos,
                  "startxref\n" + std::to_string(w.XRefOffset()) + "\n%%EOF\n");
    }
    vxtest::MessageCapture messages;
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(pdf), lxOK) << c.name;
    EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrCorrupted) << c.name;
    EXPECT_TRUE(messages.Contains("Trying to repair Xref")) << c.name;
    EXPECT_EQ(doc.GetRootObject()->DictType(), "Catalog") << c.name;
    EXPECT_EQ(NameOf(doc, 3, "Marker"), "Original") << c.name;
  }
}

TEST(XRefStreamLoad, RepairReadsObjectStreamMembers) {
  // Catalogue, page tree and page live in object streams whose rows are damaged: the streams
  // listed inside each other, or the stream's /Length kept in an object stream it indexes.
  struct Case {
    const char* name;
    bool nested;
  };
  for (const Case c : {Case{"object streams inside each other", true}, Case{"length in an object stream", false}}) {
    vxtest::PdfWriter w = MinimalWriter();
    const int length = w.Add("0");  // patched to the stream's length below
    const int first = w.AddObjectStream({1, 2, length});
    const int second = w.AddObjectStream({3});
    if (c.nested) {
      w.OverrideRow(first, 2, static_cast<unsigned>(second), 0);
      w.OverrideRow(second, 2, static_cast<unsigned>(first), 0);
    }
    std::string pdf = w.BuildWithXRefStream();
    if (!c.nested) {
      // The cross-reference stream's /Length names object `length`, a member of `first`.
      const size_t dict = pdf.find("/Type /XRef", w.XRefOffset());
      const size_t len = pdf.find("/Length ", dict);
      const size_t end = pdf.find(" >>", len);
      pdf.replace(len, end - len, "/Length " + std::to_string(length) + " 0 R");
      pdf.replace(pdf.rfind("startxref"), std::string::npos,
                  "startxref\n" + std::to_string(w.XRefOffset()) + "\n%%EOF\n");
    }
    vxtest::MessageCapture messages;
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(pdf), lxOK) << c.name;
    EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrCorrupted) << c.name;
    EXPECT_EQ(doc.GetRootObject()->DictType(), "Catalog") << c.name;
    EXPECT_EQ(NameOf(doc, 3, "Marker"), "Original") << c.name;
    EXPECT_TRUE(doc.LookupIndirectObject(3, 0)->IsCompact()) << c.name;
  }
}

TEST(XRefStreamLoad, RepairPrefersHeadersInTheFileOverObjectStreamMembers) {
  vxtest::PdfWriter w = MinimalWriter();
  w.AddObjectStream({3});
  std::string pdf = w.BuildWithXRefStream();
  // A newer page 3 appended as a plain object; the cross-reference is lost.
  pdf += "3 0 obj\n<< /Type /Page /Parent 2 0 R /Marker /Appended >>\nendobj\n";
  Patch(pdf, w.XRefOffset(), "/Type /XRef", "/Type /XRex");
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(pdf), lxOK);
  EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrCorrupted);
  EXPECT_EQ(NameOf(doc, 3, "Marker"), "Appended");
}

TEST(XRefStreamLoad, StructureStreamsStopAtTheirOwnCeiling) {
  // A cross-reference stream and an object stream whose useful bytes are followed by 256 MiB of
  // filler: each is decoded up to the ceiling of structure streams only, and the file loads.
  const uint64_t kFiller = uint64_t(1) << 28;
  const std::string ceiling = std::to_string(kMaxStructureStreamSize) + " bytes";
  const std::string flates = "/Filter [/FlateDecode /FlateDecode]";
  {
    vxtest::PdfWriter w = MinimalWriter();
    const int stream = w.AddObjectStream({1});
    const std::string catalogue = "1 0 << /Type /Catalog /Pages 2 0 R >>";
    w.SetStream(stream, "/Type /ObjStm /N 1 /First 4 " + flates,
                vxtest::PdfWriter::Deflate(vxtest::DeflateRun(catalogue, ' ', kFiller)));
    vxtest::MessageCapture messages;
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(w.BuildWithXRefStream()), lxOK);
    EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrStream);
    EXPECT_EQ(doc.GetRootObject()->DictType(), "Catalog");
    EXPECT_EQ(NameOf(doc, 3, "Marker"), "Original");
    EXPECT_TRUE(messages.Contains("decoded data exceeds the limit of " + ceiling)) << "object stream";
  }
  {
    // Rows W [1 4 2] for objects 0 to 3, then rows of zeros (free entries).
    vxtest::PdfWriter w = MinimalWriter();
    std::string pdf = w.Build();
    pdf.resize(pdf.rfind("xref"));
    auto row = [](int type, uint64_t field2, int field3) {
      std::string r(1, char(type));
      for (int k = 3; k >= 0; --k) r += char((field2 >> (8 * k)) & 0xFF);
      return r + char((field3 >> 8) & 0xFF) + char(field3 & 0xFF);
    };
    std::string rows = row(0, 0, 0xFFFF);
    for (int num = 1; num <= 3; ++num) rows += row(1, w.Offset(num), 0);
    const std::string data = vxtest::PdfWriter::Deflate(vxtest::DeflateRun(rows, '\0', kFiller));
    const size_t at = pdf.size();
    pdf += "4 0 obj\n<< /Type /XRef /Size 5 /W [1 4 2] /Root 1 0 R " + flates + " /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" +
           std::to_string(at) + "\n%%EOF\n";
    vxtest::MessageCapture messages;
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(pdf), lxOK);
    EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrStream);
    EXPECT_EQ(NameOf(doc, 3, "Marker"), "Original");
    EXPECT_TRUE(messages.Contains("decoded data exceeds the limit of " + ceiling)) << "cross-reference stream";
  }
}

TEST(XRefRepair, GenerationOfTwoToTheThirtySecond) {
  // The catalogue's header carries generation 2^32; the trailer refers to it with that
  // generation or with 0 (what the table says).
  for (const char* ref : {"1 4294967296 R", "1 0 R"}) {
    vxtest::PdfWriter w = MinimalWriter();
    w.SetRaw(1, "1 4294967296 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    w.SetTrailer(std::string("/Root ") + ref);
    vxtest::MessageCapture messages;
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(w.Build()), lxOK) << ref;
    EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrCorrupted) << ref;
    ASSERT_NE(doc.GetRootObject(), nullptr) << ref;
    EXPECT_EQ(doc.GetRootObject()->DictType(), "Catalog") << ref;
    ASSERT_NE(doc.Pages(), nullptr) << ref;
  }
}

TEST(XRefRepair, RootNamingNoObjectFallsBackToTheCatalogueKeepingTheTrailer) {
  vxtest::PdfWriter w = MinimalWriter();
  const int info = w.Add("<< /Title (Still here) >>");
  w.SetTrailer("/Root 9 0 R /Info " + std::to_string(info) + " 0 R");
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(w.Build()), lxOK);
  EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrCorrupted);
  ASSERT_NE(doc.GetRootObject(), nullptr);
  EXPECT_EQ(doc.GetRootObject()->DictType(), "Catalog");
  EXPECT_EQ(doc.GetPDFInformation("Title"), u"Still here");
}
