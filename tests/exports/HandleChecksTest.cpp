// Every handle export with a nil, a closed and an unknown handle: the failure value, no crash,
// outputs untouched.
#include <gtest/gtest.h>
#include <vexlarion/vexlarion.h>

#include "exports/ExportFixtures.h"

namespace vxtest {
namespace {

void ExpectFailureValues(VXL_HANDLE h) {
  EXPECT_EQ(VEXLARION_HasEncryption2(h), 0);
  EXPECT_EQ(VEXLARION_GetEncryptionScheme2(h), 0);
  EXPECT_EQ(VEXLARION_SetPasswordW2(h, u"x"), 0);
  EXPECT_EQ(VEXLARION_PageCount2(h), 0);
  EXPECT_EQ(VEXLARION_SelectPage2(h, 1), 0);
  EXPECT_EQ(VEXLARION_GetCurrentPage(h), 0);
  EXPECT_EQ(VEXLARION_PageWidth2(h), 0.0);
  EXPECT_EQ(VEXLARION_PageHeight2(h), 0.0);
  EXPECT_EQ(VEXLARION_PageRotation2(h), 0);
  for (const char16_t* s :
       {VEXLARION_GetDescriptionW2(h, 0), VEXLARION_GetDescriptionW2(h, 2), VEXLARION_GetMetadataW2(h)}) {
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[0], u'\0');
  }
  EXPECT_EQ(VEXLARION_GetImageCount(h), 0);
  EXPECT_EQ(VEXLARION_GetImage(h, 0), nullptr);
  float x = 5, y = 6;
  VEXLARION_GetImageResolution(h, 0, &x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  VEXLARION_SetRenderingMode2(h, 2);
  VEXLARION_SetOffsetX2(h, 10);
  VEXLARION_SetOffsetY2(h, 10);
  VEXLARION_SetFieldDelimiterW2(h, u",");
  VEXLARION_SetExtraTextExtractionEx2(h, 2);
  EXPECT_EQ(VEXLARION_Close(h), 0);
}

TEST(HandleChecks, NilHandle) { ExpectFailureValues(nullptr); }

TEST(HandleChecks, ClosedHandle) {
  Handle h(LoadFile(kSamplePdf));
  ASSERT_TRUE(h);
  ExpectFailureValues(h.Close());
}

TEST(HandleChecks, PointerThatIsNoHandle) {
  char bytes[64] = {};
  ExpectFailureValues(reinterpret_cast<VXL_HANDLE>(bytes));
  ExpectFailureValues(reinterpret_cast<VXL_HANDLE>(uintptr_t{0xDEADBEEF}));
}

// Null string and output arguments on a live handle are refused, not followed.
TEST(HandleChecks, NullArgumentsOnALiveHandle) {
  Handle h(LoadFile(kSamplePdf));
  ASSERT_TRUE(h);
  EXPECT_EQ(VEXLARION_SetPasswordW2(h.get(), nullptr), 0);
  VEXLARION_SetFieldDelimiterW2(h.get(), nullptr);
  VEXLARION_GetImageResolution(h.get(), 0, nullptr, nullptr);
  float x = 1;
  VEXLARION_GetImageResolution(h.get(), 0, &x, nullptr);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(VEXLARION_PageCount2(h.get()), 3);
}

}  // namespace
}  // namespace vxtest
