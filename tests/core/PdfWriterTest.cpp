// The fixture writer's files are checked with the library's own parser, so that later suites
// can rely on their offsets and lengths.
#include <gtest/gtest.h>

#include "core/uPDFParser.h"
#include "support/MessageCapture.h"
#include "support/PdfWriter.h"

using namespace vx;

namespace {

// The object whose header starts at Offset, parsed (with its stream, when it has one).
struct ObjectAt {
  int32_t num = -1, gen = -1;
  TPDFDictionary* dict = nullptr;
  std::string stream;
  bool hasStream = false;
};

ObjectAt ReadObjectAt(TPDFDocument& doc, const std::string& pdf, size_t offset) {
  ObjectAt o;
  std::string_view rest = std::string_view(pdf).substr(offset);
  int32_t header = ParseObjectHeader(rest.substr(0, rest.find('\n') + 1), o.num, o.gen);
  EXPECT_GT(header, 0);
  std::string body(rest.substr(static_cast<size_t>(header), rest.find("endobj") - static_cast<size_t>(header)));
  o.dict = AsDictionary(doc.ParseObject(body));
  int64_t start = 0, len = 0;
  if (o.dict && (o.hasStream = CheckStreamData(o.dict, body, start, len)))
    o.stream = body.substr(static_cast<size_t>(start - 1), static_cast<size_t>(len));
  return o;
}

}  // namespace

TEST(PdfWriter, ClassicTableOffsetsAndStreamLengthsAreExact) {
  vxtest::PdfWriter w;
  int catalog = w.Add("<< /Type /Catalog /Pages 2 0 R >>");
  int pages = w.Add("<< /Type /Pages /Kids [] /Count 0 >>");
  int content = w.AddStream("/Filter /None", std::string("q\n\0\xff endstream\nQ", 17));
  w.Set(5, "<< /Gen 1 >>", 1);  // leaves 4 unused
  w.SetTrailer("/Root 1 0 R");
  std::string pdf = w.Build();

  EXPECT_EQ(pdf.rfind("%PDF-1.7\n", 0), 0u);
  EXPECT_EQ(vxtest::PdfWriter::StartXRefOf(pdf), w.XRefOffset());
  EXPECT_EQ(pdf.compare(w.XRefOffset(), 11, "xref\n0 6\n00"), 0);
  // Table entries are 20 bytes; entry N starts at the table start + 9 + 20 * N.
  size_t table = w.XRefOffset() + 9;
  for (int n : {catalog, pages, content, 5}) {
    std::string entry = pdf.substr(table + 20 * static_cast<size_t>(n), 20);
    EXPECT_EQ(std::stoul(entry.substr(0, 10)), w.Offset(n));
    EXPECT_EQ(entry.substr(10), n == 5 ? " 00001 n\r\n" : " 00000 n\r\n");
  }
  EXPECT_EQ(pdf.substr(table + 80, 20), "0000000000 65535 f\r\n");

  TPDFDocument doc;
  vxtest::MessageCapture cap;
  ObjectAt c = ReadObjectAt(doc, pdf, w.Offset(content));
  EXPECT_EQ(c.num, content);
  EXPECT_TRUE(c.hasStream);
  EXPECT_EQ(c.stream, std::string("q\n\0\xff endstream\nQ", 17));
  EXPECT_TRUE(cap.Texts().empty());
  EXPECT_EQ(ReadObjectAt(doc, pdf, w.Offset(5)).gen, 1);
  EXPECT_EQ(ReadObjectAt(doc, pdf, w.Offset(catalog)).dict->DictType(), "Catalog");

  size_t trailer = pdf.find("trailer\n");
  auto* t = AsDictionary(doc.ParseObject(pdf.substr(trailer + 8)));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->FindValueByKeyNameInt("Size", false, 0), 6);
  EXPECT_TRUE(IsReference(t->FindValueByKeyName("Root", false)));
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
}

TEST(PdfWriter, CrossReferenceStreamRowsPointAtObjects) {
  vxtest::PdfWriter w;
  w.Add("<< /Type /Catalog >>");
  w.Set(3, "(three)");
  w.SetTrailer("/Root 1 0 R");
  std::string pdf = w.BuildWithXRefStream();
  TPDFDocument doc;
  ObjectAt x = ReadObjectAt(doc, pdf, w.XRefOffset());
  EXPECT_EQ(x.num, 4);
  ASSERT_TRUE(x.hasStream);
  EXPECT_EQ(x.dict->DictType(), "XRef");
  EXPECT_EQ(x.dict->FindValueByKeyNameInt("Size", false, 0), 5);
  ASSERT_EQ(x.stream.size(), 5u * 7u);
  auto row = [&](int n, int field) {
    static const int width[] = {1, 4, 2}, at[] = {0, 1, 5};
    size_t v = 0;
    for (int i = 0; i < width[field]; ++i)
      v = v * 256 + static_cast<unsigned char>(x.stream[static_cast<size_t>(n * 7 + at[field] + i)]);
    return v;
  };
  EXPECT_EQ(row(0, 0), 0u);
  EXPECT_EQ(row(2, 0), 0u);
  for (int n : {1, 3, 4}) {
    EXPECT_EQ(row(n, 0), 1u);
    EXPECT_EQ(row(n, 1), w.Offset(n));
  }
  EXPECT_EQ(vxtest::PdfWriter::StartXRefOf(pdf), w.XRefOffset());
}

TEST(PdfWriter, UpdateAppendsSectionWithPrev) {
  vxtest::PdfWriter base;
  base.Add("<< /Type /Catalog >>");
  base.Add("(old)");
  base.SetTrailer("/Root 1 0 R");
  std::string first = base.Build();

  vxtest::PdfWriter upd;
  upd.Set(2, "(new)");
  upd.Set(3, "(added)");
  upd.Set(7, "(far)");
  upd.SetTrailer("/Root 1 0 R /Size 8");
  std::string pdf = upd.BuildUpdate(first);
  EXPECT_EQ(pdf.compare(0, first.size(), first), 0);
  EXPECT_EQ(upd.Offset(2), first.size());
  EXPECT_EQ(pdf.compare(upd.XRefOffset(), 10, "xref\n2 2\n0"), 0);
  EXPECT_NE(pdf.find("7 1\n" + std::string(10 - std::to_string(upd.Offset(7)).size(), '0') +
                     std::to_string(upd.Offset(7)) + " 00000 n\r\n"),
            std::string::npos);
  TPDFDocument doc;
  auto* t = AsDictionary(doc.ParseObject(pdf.substr(pdf.rfind("trailer\n") + 8)));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->FindValueByKeyNameInt("Prev", false, 0), static_cast<int32_t>(base.XRefOffset()));
  EXPECT_EQ(t->FindValueByKeyNameInt("Size", false, 0), 8);
  EXPECT_EQ(vxtest::PdfWriter::StartXRefOf(pdf), upd.XRefOffset());
}
