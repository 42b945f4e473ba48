// Objects that no cross-reference lists sit inside the text of the listed object before them:
// their streams must not be taken for that object's.
#include <gtest/gtest.h>

#include <string>

#include "LoaderFixtures.h"
#include "support/MessageCapture.h"

using namespace vx;
using namespace loadertest;

namespace {

// The string value of Key in the dictionary of object Num; "" when there is none.
std::string StringOf(TPDFDocument& doc, int num, const std::string& key) {
  TPDFDictionary* d = AsDictionary(Obj(doc, num));
  TPDFObject* v = d ? d->FindValueByKeyName(key, true) : nullptr;
  return IsString(v) ? v->StrValue() : "";
}

}  // namespace

TEST(UnlistedObjects, DictionaryBeforeAnUnlistedStreamStaysADictionary) {
  struct Case {
    const char* name;
    bool xrefStream;
  };
  for (const Case c : {Case{"classic table", false}, Case{"cross-reference stream", true}}) {
    vxtest::PdfWriter w = MinimalWriter();
    const int info = w.Add("<< /Title (Kept) /Producer (Writer) >>");
    const int hidden = w.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1]", "0 0 m 1 1 l S");
    w.Unlist(hidden);
    w.SetTrailer("/Root 1 0 R /Info " + std::to_string(info) + " 0 R");
    vxtest::PdfWriter::XRefStreamOptions options;
    options.listSelf = false;
    const std::string pdf = c.xrefStream ? w.BuildWithXRefStream(options) : w.Build();
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(pdf), lxOK) << c.name;
    EXPECT_TRUE(IsDictionary(Obj(doc, info))) << c.name;
    EXPECT_EQ(StringOf(doc, info, "Title"), "Kept") << c.name;
    EXPECT_EQ(StringOf(doc, info, "Producer"), "Writer") << c.name;
    EXPECT_EQ(doc.LookupIndirectObject(hidden, 0), nullptr) << c.name;
  }
}

TEST(UnlistedObjects, CatalogueAsTheLastListedObjectLoads) {
  // The page tree, the page, then the catalogue, followed by a cross-reference stream that
  // does not list itself.
  vxtest::PdfWriter w;
  w.Add("<< /Type /Pages /Kids [2 0 R] /Count 1 >>");
  w.Add("<< /Type /Page /Parent 1 0 R /MediaBox [0 0 200 100] >>");
  const int catalog = w.Add("<< /Type /Catalog /Pages 1 0 R >>");
  w.SetTrailer("/Root " + std::to_string(catalog) + " 0 R");
  vxtest::PdfWriter::XRefStreamOptions options;
  options.listSelf = false;
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(w.BuildWithXRefStream(options)), lxOK);
  EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrStream);
  EXPECT_TRUE(IsDictionary(Obj(doc, catalog)));
  EXPECT_EQ(doc.LookupIndirectObject(catalog + 1, 0), nullptr);  // the stream has no row
  ASSERT_NE(doc.Pages(), nullptr);
}

TEST(UnlistedObjects, StreamBeforeAnUnlistedStreamKeepsItsOwnData) {
  for (bool lengthRight : {true, false}) {
    vxtest::PdfWriter w = MinimalWriter();
    const int content = w.AddStream("", "BT /F1 12 Tf (own) Tj ET");
    const int hidden = w.AddStream("", "0 0 m 1 1 l S");
    w.Unlist(hidden);
    std::string pdf = w.Build();
    if (!lengthRight) {
      const size_t at = pdf.find("/Length 24", w.Offset(content));
      pdf.replace(at, 10, "/Length 99");
    }
    vxtest::MessageCapture messages;
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(pdf), lxOK);
    TPDFStream* s = AsStream(Obj(doc, content));
    ASSERT_NE(s, nullptr) << lengthRight;
    // A wrong length falls back to the bytes up to "endstream", line end included.
    EXPECT_EQ(s->StrValue(), lengthRight ? "BT /F1 12 Tf (own) Tj ET" : "BT /F1 12 Tf (own) Tj ET\n");
  }
}

TEST(UnlistedObjects, DamagedDictionaryFollowedByItsStreamIsStillAStream) {
  // Text the parser stops at inside the dictionary: the stream keyword before the object's end
  // still makes it a stream.
  vxtest::PdfWriter w = MinimalWriter();
  const int num = w.Reserve();
  w.SetRaw(num, std::to_string(num) + " 0 obj\n<< /Length 5 ) >>\nstream\nABCDE\nendstream\nendobj\n");
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(w.Build()), lxOK);
  TPDFStream* s = AsStream(Obj(doc, num));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->StrValue(), "ABCDE");
}
