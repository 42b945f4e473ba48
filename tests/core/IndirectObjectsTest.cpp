// Indirect objects: the rescan for dislocated objects, object streams and their bounds, and
// decoding chains that come back to themselves.
#include <gtest/gtest.h>

#include "LoaderFixtures.h"
#include "core/uPDFParser.h"
#include "support/MessageCapture.h"
#include "support/PdfWriter.h"

using namespace vx;
using namespace loadertest;

namespace {

int Count(const vxtest::MessageCapture& messages, const std::string& fragment) {
  int n = 0;
  for (const std::string& s : messages.Utf8()) n += s.find(fragment) != std::string::npos;
  return n;
}

std::string StringOf(TPDFDocument& doc, int num) {
  TPDFObject* o = Obj(doc, num);
  return IsString(o) ? o->StrValue() : "<nil>";
}

}  // namespace

TEST(IndirectObjects, DislocatedObjectsAreFoundByOneRescan) {
  vxtest::PdfWriter w = MinimalWriter();
  w.Add("<< /Marker /Four >>");
  w.Add("<< /Marker /Five >>");
  std::string pdf = w.Build();
  // Object 3 is listed where object 2 lies, object 5 in the middle of nowhere.
  loadertest::PatchEntry(pdf, w.XRefOffset(), 3, loadertest::TableEntry(w.Offset(2), 0, 'n'));
  loadertest::PatchEntry(pdf, w.XRefOffset(), 5, loadertest::TableEntry(3, 0, 'n'));
  vxtest::MessageCapture messages;
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(pdf), lxOK);
  EXPECT_EQ(NameOf(doc, 3, "Marker"), "Original");
  EXPECT_EQ(NameOf(doc, 5, "Marker"), "Five");
  EXPECT_EQ(NameOf(doc, 4, "Marker"), "Four");
  EXPECT_EQ(Count(messages, "Rescan document for dislocated objects"), 1);
  EXPECT_EQ(doc.ObjectsPositions().size(), 5u);
}

TEST(IndirectObjects, AfterARescanTheLastHeaderOfTheFileCounts) {
  // Object 3 written twice (an update without a cross-reference of its own); object 4 sits on
  // the same line as object 2, where the line-based rescan cannot see it.
  vxtest::PdfWriter w = MinimalWriter();
  w.SetRaw(2, "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj 4 0 obj << /Marker /Shared >> endobj\n");
  w.Set(5, "<< /Marker /Five >>");
  std::string pdf = w.Build();
  size_t afterObjects = w.XRefOffset();
  pdf.insert(afterObjects, "3 0 obj\n<< /Type /Page /Parent 2 0 R /Marker /Again >>\nendobj\n");
  size_t shift = pdf.size() - w.Build().size();
  loadertest::PatchStartXref(pdf, std::to_string(w.XRefOffset() + shift));
  size_t four = pdf.find("4 0 obj");
  pdf.replace(pdf.find("xref\n0 ") + 9 + 4 * 20, 20, loadertest::TableEntry(four, 0, 'n'));
  loadertest::PatchEntry(pdf, w.XRefOffset() + shift, 5, loadertest::TableEntry(1, 0, 'n'));
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(pdf), lxOK);
  EXPECT_EQ(NameOf(doc, 5, "Marker"), "Five");       // starts the rescan
  EXPECT_EQ(NameOf(doc, 3, "Marker"), "Again");      // the later header
  EXPECT_EQ(NameOf(doc, 4, "Marker"), "Shared");     // still read at its listed position
}

TEST(IndirectObjects, ObjectStreamMembersAndTheirBounds) {
  struct Case {
    const char* name;
    std::string dict;
    std::string data;
    std::string five, six;
  };
  const Case cases[] = {
      {"plain", "/N 2 /First 8", "5 0 6 4 (a) (b)", "a", "b"},
      {"wrong number in the header", "/N 2 /First 8", "9 0 6 4 (a) (b)", "<nil>", "b"},
      {"offset past the data", "/N 2 /First 10", "5 0 6 999 (a) (b)", "a", "<nil>"},
      {"negative offset", "/N 2 /First 9", "5 -3 6 4 (a) (b)", "<nil>", "b"},
      {"First past the data", "/N 2 /First 5000", "5 0 6 4 (a) (b)", "<nil>", "<nil>"},
      {"N beyond the header", "/N 2000000000 /First 8", "5 0 6 4 (a) (b)", "<nil>", "<nil>"},
      {"no First", "/N 2", "5 0 6 4 (a) (b)", "<nil>", "<nil>"},
      {"offsets out of order", "/N 2 /First 8", "5 4 6 0 (a) (b)", "b", "a"},
  };
  for (const Case& c : cases) {
    vxtest::PdfWriter w = MinimalWriter();
    int objStm = w.AddStream("/Type /ObjStm " + c.dict, c.data);  // 4
    w.Add("(plain five)");
    w.Add("(plain six)");
    w.OverrideRow(5, 2, static_cast<unsigned>(objStm), 0);
    w.OverrideRow(6, 2, static_cast<unsigned>(objStm), 1);
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(w.BuildWithXRefStream()), lxOK) << c.name;
    EXPECT_EQ(StringOf(doc, 5), c.five) << c.name;
    EXPECT_EQ(StringOf(doc, 6), c.six) << c.name;
  }
}

TEST(IndirectObjects, ObjectStreamThatIsNotOneLeavesItsMembersNil) {
  vxtest::PdfWriter w = MinimalWriter();
  int notObjStm = w.AddStream("/Type /XObject /N 1 /First 4", "5 0 (a)");
  w.Add("(plain five)");
  w.Add("(plain six)");
  w.OverrideRow(5, 2, static_cast<unsigned>(notObjStm), 0);
  w.OverrideRow(6, 2, 99, 0);  // names an object stream that does not exist
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(w.BuildWithXRefStream()), lxOK);
  EXPECT_EQ(Obj(doc, 5), nullptr);
  EXPECT_EQ(Obj(doc, 6), nullptr);
}

TEST(IndirectObjects, DecodingChainsThatComeBackTerminate) {
  vxtest::PdfWriter w = MinimalWriter();
  // 4: a stream whose /Length is itself; found by the keyword fallback.
  w.SetRaw(4, "4 0 obj\n<< /Length 4 0 R >>\nstream\nabc\nendstream\nendobj\n");
  // 5: an object stream listed as a member of itself.
  w.SetStream(5, "/Type /ObjStm /N 1 /First 4", "5 0 (x)");
  w.OverrideRow(5, 2, 5, 0);
  // 6 and 7: object streams listed inside each other; 8 inside 6.
  w.SetStream(6, "/Type /ObjStm /N 1 /First 4", "8 0 (y)");
  w.SetStream(7, "/Type /ObjStm /N 1 /First 4", "6 0 (z)");
  w.OverrideRow(6, 2, 7, 0);
  w.OverrideRow(7, 2, 6, 0);
  w.OverrideRow(8, 2, 6, 0);
  // 9: an object stream whose /Length is a member of it; 10 is that member.
  w.SetRaw(9, "9 0 obj\n<< /Type /ObjStm /N 1 /First 5 /Length 10 0 R >>\nstream\n10 0 (w)\nendstream\nendobj\n");
  w.Add("(placeholder)");  // 10
  w.OverrideRow(10, 2, 9, 0);
  vxtest::MessageCapture messages;
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(w.BuildWithXRefStream()), lxOK);
  TPDFObject* four = Obj(doc, 4);
  ASSERT_TRUE(IsStream(four));
  EXPECT_EQ(static_cast<TPDFStream*>(four)->StrValue(), "abc\n");
  EXPECT_TRUE(messages.Contains("CheckStreamData alert"));
  EXPECT_EQ(Obj(doc, 5), nullptr);
  EXPECT_EQ(Obj(doc, 8), nullptr);
  EXPECT_EQ(Obj(doc, 6), nullptr);
  EXPECT_EQ(StringOf(doc, 10), "w");
  // A failed decode is tried again and fails again.
  EXPECT_EQ(Obj(doc, 5), nullptr);
}

TEST(IndirectObjects, GenerationsAreLookedUpExactly) {
  vxtest::PdfWriter w = MinimalWriter();
  w.Set(4, "(zero)");
  w.Set(5, "(one)", 1);
  std::string pdf = w.Build();
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(pdf), lxOK);
  EXPECT_EQ(StringOf(doc, 4), "zero");
  EXPECT_EQ(Obj(doc, 5, 0), nullptr);
  ASSERT_TRUE(IsString(Obj(doc, 5, 1)));
  EXPECT_EQ(Obj(doc, 5, 2), nullptr);
  EXPECT_EQ(Obj(doc, 0), nullptr);
  EXPECT_EQ(Obj(doc, -1), nullptr);
  // Text that does not parse gives nil on every call.
  vxtest::PdfWriter bad = MinimalWriter();
  bad.Set(4, ") not an object");
  TPDFDocument badDoc;
  ASSERT_EQ(badDoc.LoadPDF(bad.Build()), lxOK);
  EXPECT_EQ(Obj(badDoc, 4), nullptr);
  EXPECT_EQ(Obj(badDoc, 4), nullptr);
}

TEST(IndirectObjects, CollectRefusesNumbersBelowOneAndReplacesSameNumbers) {
  vxtest::MessageCapture messages;
  TPDFDocument doc;
  EXPECT_EQ(doc.CollectIndirectObject(std::make_unique<TPDFIndirectObject>(&doc, 10, 5, 0, 0, false, 0, 0)),
            TLumarexStatus::lxGenericError);
  EXPECT_TRUE(messages.Contains("CollectIndirectObject error. Trying to collect object with invalid number:0"));
  ASSERT_EQ(doc.CollectIndirectObject(std::make_unique<TPDFIndirectObject>(&doc, 10, 5, 7, 0, false, 0, 0)), lxOK);
  ASSERT_EQ(doc.CollectIndirectObject(std::make_unique<TPDFIndirectObject>(&doc, 20, 5, 7, 0, false, 0, 0)), lxOK);
  ASSERT_EQ(doc.CollectIndirectObject(std::make_unique<TPDFIndirectObject>(&doc, 30, 5, 7, 1, false, 0, 0)), lxOK);
  EXPECT_TRUE(messages.Contains("Indirect object is replaced by latest found. ObjNum: 7. ObjGen: 0"));
  EXPECT_EQ(doc.LookupIndirectObject(7, 0)->FPosition, 20);
  EXPECT_EQ(doc.LookupIndirectObject(7, 1)->FPosition, 30);
  EXPECT_EQ(doc.IndirectObjectHigh(), 7);
}

TEST(IndirectObjects, EncryptedDocumentLoadsWithItsCatalogueInAClosedObjectStream) {
  auto make = [](bool encrypted) {
    vxtest::PdfWriter w = MinimalWriter();
    int enc = w.Add("<< /Filter /Standard /V 2 /R 3 /Length 128 /O (o) /U (u) /P -4 >>");  // 4
    int objStm = w.AddObjectStream({1, 2, 3});
    w.SetTrailer(std::string("/Root 1 0 R") + (encrypted ? " /Encrypt " + std::to_string(enc) + " 0 R" : ""));
    return std::make_pair(w.BuildWithXRefStream(), objStm);
  };
  auto [plain, plainStm] = make(false);
  TPDFDocument open;
  ASSERT_EQ(open.LoadPDF(plain), lxOK);
  EXPECT_FALSE(open.IsEncrypted());
  EXPECT_EQ(open.GetRootObject()->DictType(), "Catalog");

  auto [pdf, objStm] = make(true);
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(pdf), lxOK);
  EXPECT_TRUE(doc.IsEncrypted());
  EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrStream);
  EXPECT_EQ(doc.GetRootObject(), nullptr);  // waits for the password
  EXPECT_EQ(doc.Pages(), nullptr);
  // The object stream was not touched: no decoding, so its raw bytes can still be decrypted.
  EXPECT_FALSE(doc.LookupIndirectObject(objStm, 0)->IsDecoded());
}

// One entry is kept for every object a cross-reference lists, decoded or not.
TEST(IndirectObjects, AnEntryStaysSmall) { EXPECT_LE(sizeof(TPDFIndirectObject), 56u); }
