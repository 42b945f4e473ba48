// Page count, selection, size and rotation.
#include <gtest/gtest.h>
#include <vexlarion/vexlarion.h>

#include "exports/ExportFixtures.h"
#include "support/MessageCapture.h"

namespace vxtest {
namespace {

TEST(PageExports, SelectionOutOfRangeKeepsTheSelectedPage) {
  Handle h(LoadFile(kSamplePdf));
  ASSERT_TRUE(h);
  const int count = VEXLARION_PageCount2(h.get());
  ASSERT_EQ(count, 3);
  EXPECT_EQ(VEXLARION_GetCurrentPage(h.get()), 0);
  // Page 0 is no page, also while no page is selected.
  EXPECT_EQ(VEXLARION_SelectPage2(h.get(), 0), 0);
  EXPECT_EQ(VEXLARION_GetCurrentPage(h.get()), 0);

  EXPECT_EQ(VEXLARION_SelectPage2(h.get(), 2), 1);
  for (int bad : {0, -1, count + 1, 1 << 30}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(VEXLARION_SelectPage2(h.get(), bad), 0);
    EXPECT_EQ(VEXLARION_GetCurrentPage(h.get()), 2);
  }
  EXPECT_EQ(VEXLARION_SelectPage2(h.get(), 2), 1);  // the selected page again
  EXPECT_EQ(VEXLARION_GetCurrentPage(h.get()), 2);
}

TEST(PageExports, GeometryOfEachPage) {
  Handle h(LoadFile(kSamplePdf));
  ASSERT_TRUE(h);
  const struct {
    int page;
    float width, height;
    int rotation;
  } pages[] = {{1, 612, 792, 0}, {2, 595.28f, 841.89f, 0}, {3, 612, 792, 90}};
  for (const auto& p : pages) {
    SCOPED_TRACE(p.page);
    ASSERT_EQ(VEXLARION_SelectPage2(h.get(), p.page), 1);
    EXPECT_EQ(VEXLARION_PageWidth2(h.get()), static_cast<double>(p.width));
    EXPECT_EQ(VEXLARION_PageHeight2(h.get()), static_cast<double>(p.height));
    EXPECT_EQ(VEXLARION_PageRotation2(h.get()), p.rotation);
  }
}

// The page calls select page 1 on a fresh handle; the others do not.
TEST(PageExports, FirstPageSelectedOnDemand) {
  struct Case {
    const char* name;
    void (*call)(VXL_HANDLE);
    int selected;
  };
  const Case cases[] = {
      {"PageWidth2", [](VXL_HANDLE h) { VEXLARION_PageWidth2(h); }, 1},
      {"PageHeight2", [](VXL_HANDLE h) { VEXLARION_PageHeight2(h); }, 1},
      {"PageRotation2", [](VXL_HANDLE h) { VEXLARION_PageRotation2(h); }, 1},
      {"GetMetadataW2", [](VXL_HANDLE h) { VEXLARION_GetMetadataW2(h); }, 1},
      {"GetImageCount", [](VXL_HANDLE h) { VEXLARION_GetImageCount(h); }, 1},
      {"GetImage", [](VXL_HANDLE h) { VEXLARION_GetImage(h, 0); }, 1},
      {"PageCount2", [](VXL_HANDLE h) { VEXLARION_PageCount2(h); }, 0},
      {"GetDescriptionW2", [](VXL_HANDLE h) { VEXLARION_GetDescriptionW2(h, 2); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handle h(LoadFile(kSamplePdf));
    ASSERT_TRUE(h);
    c.call(h.get());
    EXPECT_EQ(VEXLARION_GetCurrentPage(h.get()), c.selected);
  }
  float x = -1, y = -1;
  Handle h(LoadFile(kSamplePdf));
  VEXLARION_GetImageResolution(h.get(), 0, &x, &y);
  EXPECT_EQ(VEXLARION_GetCurrentPage(h.get()), 1);
}

// A page whose dictionary cannot be found leaves no page selected; the page calls then work
// on no page: 612 x 792 points, rotation 0.
TEST(PageExports, UnreadablePage) {
  PdfWriter w("1.7");
  w.Set(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.Set(2, "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>");
  w.Set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Rotate 270 >>");
  w.SetTrailer("/Root 1 0 R");
  ScratchDir dir;
  Handle h(LoadFile(dir.Write("broken.pdf", w.Build())));
  ASSERT_TRUE(h);
  ASSERT_EQ(VEXLARION_PageCount2(h.get()), 2);
  ASSERT_EQ(VEXLARION_SelectPage2(h.get(), 1), 1);
  EXPECT_EQ(VEXLARION_SelectPage2(h.get(), 2), 0);
  EXPECT_EQ(VEXLARION_GetCurrentPage(h.get()), 0);
  // Page 1 is selected again on demand.
  EXPECT_EQ(VEXLARION_PageWidth2(h.get()), 200.0);
  EXPECT_EQ(VEXLARION_PageRotation2(h.get()), 270);
  EXPECT_EQ(VEXLARION_GetCurrentPage(h.get()), 1);
}

TEST(PageExports, NoPageSelectableGivesTheDefaultSize) {
  PdfWriter w("1.7");
  w.Set(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.Set(2, "<< /Type /Pages /Kids [9 0 R] /Count 1 >>");
  w.SetTrailer("/Root 1 0 R");
  ScratchDir dir;
  Handle h(LoadFile(dir.Write("no-page.pdf", w.Build())));
  ASSERT_TRUE(h);
  EXPECT_EQ(VEXLARION_PageWidth2(h.get()), 612.0);
  EXPECT_EQ(VEXLARION_PageHeight2(h.get()), 792.0);
  EXPECT_EQ(VEXLARION_PageRotation2(h.get()), 0);
  EXPECT_EQ(VEXLARION_GetCurrentPage(h.get()), 0);
}

// A page without images: no image, and the resolution outputs stay as they were.
TEST(PageExports, ImageCallsOnAPageWithoutImages) {
  ScratchDir dir;
  Handle h(LoadFile(dir.Write("plain.pdf", PagesPdf({{612, 792}}))));
  ASSERT_TRUE(h);
  EXPECT_EQ(VEXLARION_GetImageCount(h.get()), 0);
  for (int index : {-1, 0, 1}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(VEXLARION_GetImage(h.get(), index), nullptr);
    float x = 17, y = 23;
    VEXLARION_GetImageResolution(h.get(), index, &x, &y);
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, 23);
  }
  VEXLARION_GetImageResolution(h.get(), 0, nullptr, nullptr);
}

}  // namespace
}  // namespace vxtest
