// Reading cross-references: streams with predictors, hybrid files, chains that loop, and the
// bounds on what a file declares.
#include <gtest/gtest.h>

#include "LoaderFixtures.h"
#include "core/uPDFParser.h"
#include "support/MessageCapture.h"
#include "support/PdfWriter.h"

using namespace vx;
using namespace loadertest;

namespace {

// Base followed by one more section: an object "N 0 obj << DictEntries /Length L >> stream
// Data endstream" whose /Prev is Base's startxref, and the startxref to it.
std::string AppendStreamSection(const std::string& base, int num, const std::string& dictEntries,
                                const std::string& data) {
  std::string out = base;
  size_t offset = out.size();
  out += std::to_string(num) + " 0 obj\n<< " + dictEntries + " /Prev " +
         std::to_string(vxtest::PdfWriter::StartXRefOf(base)) + " /Length " + std::to_string(data.size()) +
         " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" + std::to_string(offset) + "\n%%EOF\n";
  return out;
}

std::string MemberText(TPDFDocument& doc, int num) {
  AnsiString data;
  TPDFIndirectObject* io = doc.LookupIndirectObject(num, 0);
  return io && doc.GetObjectData(*io, data) ? data : "<none>";
}

}  // namespace

TEST(XRefRead, StreamWithPngPredictorAndObjectStream) {
  vxtest::PdfWriter w = MinimalWriter();
  w.Add("<< /Marker /Second >>");
  w.Add("(third member)");
  int objStm = w.AddObjectStream({3, 4, 5});
  vxtest::PdfWriter::XRefStreamOptions options;
  options.w[0] = 1, options.w[1] = 2, options.w[2] = 1;
  options.pngPredictor = true;
  vxtest::MessageCapture messages;
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(w.BuildWithXRefStream(options)), lxOK);
  EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrStream);
  EXPECT_EQ(doc.GetRootObject()->DictType(), "Catalog");
  EXPECT_EQ(NameOf(doc, 3, "Marker"), "Original");
  EXPECT_EQ(NameOf(doc, 4, "Marker"), "Second");
  ASSERT_TRUE(IsString(Obj(doc, 5)));
  EXPECT_EQ(Obj(doc, 5)->StrValue(), "third member");
  EXPECT_TRUE(doc.LookupIndirectObject(3, 0)->IsCompact());
  EXPECT_FALSE(doc.LookupIndirectObject(objStm, 0)->IsCompact());
  // Each member ends where the next begins; the last one runs to the end of the stream.
  EXPECT_EQ(MemberText(doc, 3), "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Marker /Original >>\n");
  EXPECT_EQ(MemberText(doc, 5), "(third member)\n");
  EXPECT_TRUE(messages.Texts().empty());
}

TEST(XRefRead, HybridFileReadsTableAndStream) {
  vxtest::PdfWriter w = MinimalWriter();
  w.Add("(compressed four)");
  w.AddObjectStream({3, 4});
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(w.BuildHybrid({})), lxOK);
  EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrDirect);
  EXPECT_EQ(NameOf(doc, 3, "Marker"), "Original");
  EXPECT_EQ(Obj(doc, 4)->StrValue(), "compressed four");
  int compressed = 0;
  for (const TXRefEntry& e : doc.XRefEntries().Entries()) compressed += e.Compact;
  EXPECT_EQ(compressed, 2);
}

TEST(XRefRead, StartxrefMaySitUpToTenBytesPastTheTable) {
  vxtest::PdfWriter w = MinimalWriter();
  for (int i = 0; i < 40; ++i) w.Add("(" + std::string(60, 'f') + ")");
  const std::string good = w.Build();
  const int64_t x = static_cast<int64_t>(w.XRefOffset());
  struct Case {
    int64_t offset;
    TPDFXRefAccessMode mode;
  };
  for (Case c : {Case{x + 10, TPDFXRefAccessMode::xrDirect}, Case{x - 2000, TPDFXRefAccessMode::xrDirect},
                 Case{x + 11, TPDFXRefAccessMode::xrCorrupted}}) {
    std::string pdf = good;
    loadertest::PatchStartXref(pdf, std::to_string(c.offset));
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(pdf), lxOK) << c.offset - x;
    EXPECT_EQ(doc.XRefAccessMode(), c.mode) << c.offset - x;
    EXPECT_EQ(NameOf(doc, 3, "Marker"), "Original");
  }
}

TEST(XRefRead, ChainsThatComeBackEnd) {
  vxtest::PdfWriter table = MinimalWriter();
  table.Build();
  const std::string self = std::to_string(table.XRefOffset());
  table.SetTrailer("/Root 1 0 R /Prev " + self + " /XRefStm " + self);
  const std::string tableLoop = table.Build();

  vxtest::PdfWriter stream = MinimalWriter();
  stream.BuildWithXRefStream();
  stream.SetTrailer("/Root 1 0 R /Prev " + std::to_string(stream.XRefOffset()));
  const std::string streamLoop = stream.BuildWithXRefStream();

  // Two sections that name each other.
  vxtest::PdfWriter base = MinimalWriter();
  base.SetTrailer("/Root 1 0 R /Prev 0000000000");
  std::string mutual = base.Build();
  vxtest::PdfWriter update;
  update.Set(3, "<< /Type /Page /Parent 2 0 R /Marker /Updated >>");
  update.SetTrailer("/Root 1 0 R");
  mutual = update.BuildUpdate(mutual);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%010zu", update.XRefOffset());
  mutual.replace(mutual.find("/Prev 0000000000") + 6, 10, digits);

  for (const std::string* pdf : {&tableLoop, &streamLoop, static_cast<const std::string*>(&mutual)}) {
    vxtest::MessageCapture messages;
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(*pdf), lxOK);
    EXPECT_NE(doc.XRefAccessMode(), TPDFXRefAccessMode::xrCorrupted);
    EXPECT_FALSE(messages.Contains("Trying to repair Xref"));
    EXPECT_EQ(doc.GetRootObject()->DictType(), "Catalog");
  }
}

TEST(XRefRead, DeclaredCountsAreBoundedByTheBytes) {
  const std::string base = MinimalWriter().Build();
  // A classic subsection that announces two billion entries.
  std::string hugeTable = base;
  hugeTable.replace(hugeTable.find("xref\n0 4\n") + 5, 3, "0 2000000000");
  // Zero-width stream rows over two billion numbers, then data-bound rows.
  std::string zeroWidth = AppendStreamSection(base, 9, "/Type /XRef /Root 1 0 R /Size 2000000000 /W [0 0 0] /Index [0 2000000000]", "");
  std::string fewRows = AppendStreamSection(
      base, 9, "/Type /XRef /Root 1 0 R /Size 2000000000 /W [1 2 1] /Index [0 2000000000]", std::string("\x00\x00\x00\x00", 4));
  for (const std::string* pdf : {&hugeTable, &zeroWidth, &fewRows}) {
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(*pdf), lxOK);
    EXPECT_NE(doc.XRefAccessMode(), TPDFXRefAccessMode::xrCorrupted);
    EXPECT_LE(doc.XRefEntriesCount(), 8);
    EXPECT_LT(doc.XRefEntries().Reserved(), 100000);
    EXPECT_EQ(NameOf(doc, 3, "Marker"), "Original");
  }
}

TEST(XRefRead, StreamWithIndirectLengthStillGivesTrailerAndPrev) {
  const std::string base = MinimalWriter().Build();
  std::string pdf = AppendStreamSection(base, 9, "/Type /XRef /Root 1 0 R /Size 10 /W [1 2 1] /Length 8 0 R", "junk");
  // The appended section's own /Length comes last and wins; take it out.
  pdf.replace(pdf.find("/Length 4 >>"), 12, "          >>");
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(pdf), lxOK);
  EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrStream);
  EXPECT_EQ(doc.XRefEntriesCount(), 3);
  EXPECT_EQ(doc.Trailer()->FindValueByKeyNameInt("Size", false, 0), 10);
}

TEST(XRefRead, HugeObjectNumberDoesNotSizeTheTable) {
  std::string pdf = MinimalWriter().Build();
  size_t prev = vxtest::PdfWriter::StartXRefOf(pdf);
  size_t offset = pdf.size();
  pdf += "2000000000 0 obj\n(far away)\nendobj\n";
  size_t xref = pdf.size();
  pdf += "xref\n2000000000 1\n" + loadertest::TableEntry(offset, 0, 'n') + "trailer\n<< /Root 1 0 R /Prev " +
         std::to_string(prev) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(pdf), lxOK);
  ASSERT_TRUE(IsString(Obj(doc, 2000000000)));
  EXPECT_EQ(Obj(doc, 2000000000)->StrValue(), "far away");
  EXPECT_EQ(doc.IndirectObjectHigh(), 2000000000);
  EXPECT_LT(doc.FIndirectObjects.size(), 100000u);
  EXPECT_EQ(NameOf(doc, 3, "Marker"), "Original");
}

TEST(XRefRead, RepairSkipsAnOversizedHeaderCandidate) {
  vxtest::PdfWriter w = MinimalWriter();
  w.AddStream("", std::string(2500, 'p') + "\n99999999999 obj\n1 99999999999 obj\n");
  std::string pdf = w.Build();
  loadertest::PatchStartXref(pdf, "3");
  vxtest::MessageCapture messages;
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(pdf), lxOK);
  EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrCorrupted);
  EXPECT_TRUE(messages.Contains("Trying to repair Xref"));
  EXPECT_EQ(NameOf(doc, 3, "Marker"), "Original");
  EXPECT_TRUE(IsStream(Obj(doc, 4)));
}

TEST(XRefRead, StreamDictionaryLongerThanTheFirstWindow) {
  // An update whose cross-reference stream lists 600 scattered free numbers before object 3:
  // its dictionary alone is longer than 2,048 bytes.
  std::string pdf = MinimalWriter().Build();
  size_t offset = pdf.size();
  pdf += "3 0 obj\n<< /Type /Page /Parent 2 0 R /Marker /Updated >>\nendobj\n";
  std::string index, rows;
  auto row = [&rows](int type, uint32_t f2, int f3) {
    rows += static_cast<char>(type);
    for (int k = 3; k >= 0; --k) rows += static_cast<char>((f2 >> (8 * k)) & 0xFF);
    rows += static_cast<char>(f3 >> 8);
    rows += static_cast<char>(f3 & 0xFF);
  };
  for (int i = 0; i < 600; ++i) {
    index += std::to_string(1000 + 2 * i) + " 1 ";
    row(0, 0, 0);
  }
  index += "3 1";
  row(1, static_cast<uint32_t>(offset), 0);
  pdf = AppendStreamSection(pdf, 9, "/Type /XRef /Root 1 0 R /W [1 4 2] /Index [" + index + "] /Size 2200", rows);
  ASSERT_GT(pdf.find("stream", pdf.rfind("9 0 obj")) - pdf.rfind("9 0 obj"), 2048u);
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(pdf), lxOK);
  EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrStream);
  EXPECT_EQ(NameOf(doc, 3, "Marker"), "Updated");
}
