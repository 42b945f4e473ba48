#include <gtest/gtest.h>

#include <string>

#include "core/InMemoryDocument.h"
#include "support/MessageCapture.h"

namespace vx {
namespace {

using vxtest::InMemoryDocument;
using vxtest::MessageCapture;

struct Rect {
  float l, t, r, b;
};

// One page (object 10) under a root Pages node (object 2) with the given extra entries; the
// selected page of the result.
TPages& MakeOnePage(InMemoryDocument& d, const std::string& rootEntries,
                    const std::string& pageEntries) {
  d.SetTrailer("<< /Root 1 0 R >>");
  d.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
  d.Add(2, "<< /Type /Pages /Count 1 /Kids [10 0 R] " + rootEntries + " >>");
  d.Add(10, "<< /Type /Page /Parent 2 0 R " + pageEntries + " >>");
  TPages& pages = d.MakePages();
  EXPECT_EQ(pages.SelectPage(1), TLumarexStatus::lxOK);
  return pages;
}

class PageGeometry : public ::testing::Test {
 protected:
  static Rect PageRect(TPages& pages) {
    Rect r{-1, -1, -1, -1};
    pages.GetPageRect(r.l, r.t, r.r, r.b);
    return r;
  }
  InMemoryDocument d;
};

TEST_F(PageGeometry, SizesAndVisibleRectangles) {
  struct Case {
    const char* name;
    const char* root;
    const char* page;
    float width, height;
    Rect rect;
  };
  const Case cases[] = {
      {"media box", "", "/MediaBox [0 0 595 842]", 595, 842, {0, 842, 595, 0}},
      {"inherited media box", "/MediaBox [0 0 300 400]", "", 300, 400, {0, 400, 300, 0}},
      {"own box wins", "/MediaBox [0 0 300 400]", "/MediaBox [0 0 10 20]", 10, 20, {0, 20, 10, 0}},
      {"zero crop box", "", "/CropBox [0 0 0 0] /MediaBox [0 0 595 842]", 595, 842, {0, 842, 595, 0}},
      {"only a zero crop box", "", "/CropBox [0 0 0 0]", 612, 792, {0, 792, 612, 0}},
      {"reversed box", "", "/MediaBox [612 792 0 0]", 612, 792, {0, 792, 612, 0}},
      {"no boxes", "", "", 612, 792, {0, 792, 612, 0}},
      {"crop box larger", "", "/MediaBox [0 0 200 300] /CropBox [-10 -10 500 600]", 200, 300,
       {0, 300, 200, 0}},
      {"crop box over one corner", "", "/MediaBox [0 0 200 300] /CropBox [100 150 400 500]", 100, 150,
       {100, 300, 200, 150}},
      {"crop box outside", "", "/MediaBox [0 0 200 300] /CropBox [300 400 350 450]", 50, 50,
       {300, 300, 200, 400}},
      {"crop box inside", "/MediaBox [0 0 200 300]", "/CropBox [10 20 110 220]", 100, 200,
       {10, 220, 110, 20}},
      {"crop box only", "", "/CropBox [5 5 105 55]", 100, 50, {5, 55, 105, 5}},
      {"non-number item", "", "/MediaBox [0 0 (x) 500]", 612, 500, {0, 500, 0, 0}},
      {"box by reference", "", "/MediaBox 20 0 R", 50, 60, {0, 60, 50, 0}},
      {"inherited crop over media", "/CropBox [0 0 50 50]", "/MediaBox [0 0 100 100]", 50, 50,
       {0, 50, 50, 0}},
  };
  for (const Case& c : cases) {
    InMemoryDocument doc;
    doc.Add(20, "[0 0 50 60]");
    TPages& pages = MakeOnePage(doc, c.root, c.page);
    // The rectangle first: it must not depend on the size having been asked for.
    Rect r = PageRect(pages);
    EXPECT_EQ(r.l, c.rect.l) << c.name;
    EXPECT_EQ(r.t, c.rect.t) << c.name;
    EXPECT_EQ(r.r, c.rect.r) << c.name;
    EXPECT_EQ(r.b, c.rect.b) << c.name;
    EXPECT_EQ(pages.GetPageWidth(), c.width) << c.name;
    EXPECT_EQ(pages.GetPageHeight(), c.height) << c.name;
  }
}

TEST_F(PageGeometry, BadBoxIsReportedAndCountsAsAbsent) {
  MessageCapture messages;
  TPages& pages = MakeOnePage(d, "/MediaBox [0 0 300 400]", "/MediaBox [0 0 100] /CropBox [1 2 3 4 5]");
  EXPECT_EQ(pages.GetPageWidth(), 612);
  EXPECT_EQ(pages.GetPageHeight(), 792);
  EXPECT_TRUE(messages.Contains("Bad item count for PageBox: MediaBox"));
  EXPECT_TRUE(messages.Contains("Bad item count for PageBox: CropBox"));
  // Reported once per page, not on every size query.
  const size_t count = messages.Texts().size();
  pages.GetPageWidth();
  float l, t, r, b;
  pages.GetPageRect(l, t, r, b);
  EXPECT_EQ(messages.Texts().size(), count);
}

TEST_F(PageGeometry, ResourcesAndRotationAreInherited) {
  d.SetTrailer("<< /Root 1 0 R >>");
  d.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
  d.Add(2, "<< /Type /Pages /Count 4 /Kids [3 0 R 12 0 R 13 0 R] /Rotate 90 /Resources 5 0 R >>");
  d.Add(3, "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [10 0 R 11 0 R] >>");
  d.Add(5, "<< /Font << /F1 6 0 R >> >>");
  d.Add(10, "<< /Type /Page /Parent 3 0 R >>");
  d.Add(11, "<< /Type /Page /Parent 3 0 R /Rotate 90.6 /Resources << /XObject << >> >> >>");
  d.Add(12, "<< /Type /Page /Parent 2 0 R /Rotate /Ninety /Resources 7 >>");
  d.Add(13, "<< /Type /Page /Parent 2 0 R /Rotate -270 >>");
  TPages& pages = d.MakePages();
  EXPECT_EQ(d.doc.GetPageRotation(), 0);  // nothing selected

  ASSERT_EQ(pages.SelectPage(1), TLumarexStatus::lxOK);
  EXPECT_EQ(d.doc.GetPageRotation(), 90);
  ASSERT_NE(pages.GetResourcesDict(), nullptr);
  EXPECT_NE(pages.GetResourcesDict()->FindValueByKeyName("Font", false), nullptr);

  ASSERT_EQ(pages.SelectPage(2), TLumarexStatus::lxOK);
  EXPECT_EQ(d.doc.GetPageRotation(), 91);
  ASSERT_NE(pages.GetResourcesDict(), nullptr);
  EXPECT_NE(pages.GetResourcesDict()->FindValueByKeyName("XObject", false), nullptr);

  ASSERT_EQ(pages.SelectPage(3), TLumarexStatus::lxOK);
  EXPECT_EQ(d.doc.GetPageRotation(), 0);  // the page's own value is not a number
  EXPECT_EQ(pages.GetResourcesDict(), nullptr);

  ASSERT_EQ(pages.SelectPage(4), TLumarexStatus::lxOK);
  EXPECT_EQ(d.doc.GetPageRotation(), -270);  // not normalised here
}

TEST_F(PageGeometry, ParentCyclesEnd) {
  // The page's Parent chain loops back on itself without ever holding the keys.
  d.SetTrailer("<< /Root 1 0 R >>");
  d.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
  d.Add(2, "<< /Type /Pages /Count 1 /Kids [10 0 R] /Parent 3 0 R >>");
  d.Add(3, "<< /Parent 2 0 R >>");
  d.Add(10, "<< /Type /Page /Parent 10 0 R >>");
  d.Add(11, "<< /Type /Page /Parent 3 0 R >>");
  TPages& pages = d.MakePages();
  ASSERT_EQ(pages.SelectPage(1), TLumarexStatus::lxOK);
  EXPECT_EQ(pages.GetPageWidth(), 612);
  EXPECT_EQ(pages.GetResourcesDict(), nullptr);
  EXPECT_EQ(d.doc.GetPageRotation(), 0);
  auto* other = AsDictionary(d.doc.ResolveReference(11, 0));
  EXPECT_EQ(d.doc.GetInheritedObject(other, "Rotate"), nullptr);
  EXPECT_EQ(d.doc.GetInheritedObject(nullptr, "Rotate"), nullptr);
}

TEST_F(PageGeometry, GeometryIsWorkedOutAgainForEachPage) {
  d.SetTrailer("<< /Root 1 0 R >>");
  d.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
  d.Add(2, "<< /Type /Pages /Count 2 /Kids [10 0 R 11 0 R] /Resources << /A 1 >> >>");
  d.Add(10, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] >>");
  d.Add(11, "<< /Type /Page /Parent 2 0 R /Resources << /B 1 >> >>");
  TPages& pages = d.MakePages();
  ASSERT_EQ(pages.SelectPage(1), TLumarexStatus::lxOK);
  EXPECT_EQ(pages.GetPageWidth(), 100);
  EXPECT_NE(pages.GetResourcesDict()->FindValueByKeyName("A", false), nullptr);
  ASSERT_EQ(pages.SelectPage(2), TLumarexStatus::lxOK);
  EXPECT_EQ(pages.GetPageWidth(), 612);
  EXPECT_EQ(pages.GetPageHeight(), 792);
  EXPECT_NE(pages.GetResourcesDict()->FindValueByKeyName("B", false), nullptr);
}

}  // namespace
}  // namespace vx
