// The handle's defaults and options as the option exports set them, the font cache on the
// document, and the GDI+ start-up count behind the start-up exports.
#include <gtest/gtest.h>

#include "api/uvexlarion.h"
#include "core/uPDFParser.h"
#include "fonts/uFont.h"
#include "platform/gdiplus/GdiPlusTypes.h"

namespace vx {
namespace {

class HandleState : public ::testing::Test {
 protected:
  void SetUp() override {
    h_ = VEXLARION_LoadFromFileW2(u"tests/data/sample.pdf");
    ASSERT_NE(h_, nullptr);
    q_ = LookupHandle(h_);
    ASSERT_NE(q_, nullptr);
  }
  void TearDown() override {
    q_.reset();
    VEXLARION_Close(h_);
  }
  VXL_HANDLE h_ = nullptr;
  std::shared_ptr<TQORVA> q_;
};

TEST_F(HandleState, Defaults) {
  EXPECT_EQ(q_->FFieldDelimiter, u"|||");
  EXPECT_EQ(q_->FTextExtractOption, TTextExtractionOption::teWordsAndPositions);
  EXPECT_EQ(q_->FRenderingMode, TRasterizerDestDev::rddForScreen);
  EXPECT_EQ(q_->FOffsetX, 0);
  EXPECT_EQ(q_->FOffsetY, 0);
  ASSERT_NE(q_->FFonts, nullptr);
  EXPECT_EQ(q_->FFonts->Document(), q_->FPDF.get());
  EXPECT_NE(q_->FFileStream, nullptr);
}

TEST_F(HandleState, RenderingModeTakesOnlyItsThreeValues) {
  const struct {
    int32_t mode;
    TRasterizerDestDev expected;
  } cases[] = {
      {2, TRasterizerDestDev::rddForPrinter},  {5, TRasterizerDestDev::rddForPrinter},
      {-1, TRasterizerDestDev::rddForPrinter}, {0, TRasterizerDestDev::rddDontCare},
      {3, TRasterizerDestDev::rddDontCare},    {1, TRasterizerDestDev::rddForScreen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    VEXLARION_SetRenderingMode2(h_, c.mode);
    EXPECT_EQ(q_->FRenderingMode, c.expected);
  }
}

TEST_F(HandleState, TextOptionTakesOnlyItsThreeValues) {
  const struct {
    int32_t option;
    TTextExtractionOption expected;
  } cases[] = {
      {0, TTextExtractionOption::teWords},
      {3, TTextExtractionOption::teWords},
      {2, TTextExtractionOption::teWordsAndPositionsAndFonts},
      {-1, TTextExtractionOption::teWordsAndPositionsAndFonts},
      {1, TTextExtractionOption::teWordsAndPositions},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    VEXLARION_SetExtraTextExtractionEx2(h_, c.option);
    EXPECT_EQ(q_->FTextExtractOption, c.expected);
  }
}

TEST_F(HandleState, OffsetsAndDelimiter) {
  VEXLARION_SetOffsetX2(h_, -40);
  VEXLARION_SetOffsetY2(h_, 2000000000);
  EXPECT_EQ(q_->FOffsetX, -40);
  EXPECT_EQ(q_->FOffsetY, 2000000000);

  std::u16string text = u"\t;\u00E9";
  VEXLARION_SetFieldDelimiterW2(h_, text.c_str());
  text[0] = u'X';  // the handle keeps its own copy
  EXPECT_EQ(q_->FFieldDelimiter, u"\t;\u00E9");
  VEXLARION_SetFieldDelimiterW2(h_, u"");
  EXPECT_EQ(q_->FFieldDelimiter, u"");
  VEXLARION_SetFieldDelimiterW2(h_, nullptr);
  EXPECT_EQ(q_->FFieldDelimiter, u"");
}

// Reading a document page by page holds the words of one page at a time; a page asked for
// again is extracted again, with the same text.
TEST_F(HandleState, TextCacheHoldsOnlyTheSelectedPage) {
  std::u16string first;
  for (int32_t page : {1, 2, 3, 1}) {
    SCOPED_TRACE(page);
    ASSERT_EQ(VEXLARION_SelectPage2(h_, page), 1);
    const std::u16string text = VEXLARION_GetTextW2(h_);
    ASSERT_EQ(q_->FPageText.size(), 1u);
    EXPECT_EQ(q_->FPageText.begin()->first, page);
    if (first.empty()) first = text;
    else if (page == 1) EXPECT_EQ(text, first);
  }
  EXPECT_FALSE(first.empty());
}

// A closed handle's document stays alive for a caller that still holds it.
TEST_F(HandleState, CloseWhileHeld) {
  TPDFDocument* doc = q_->FPDF.get();
  EXPECT_EQ(VEXLARION_Close(h_), 1);
  EXPECT_EQ(LookupHandle(h_), nullptr);
  EXPECT_EQ(q_->FPDF.get(), doc);
  EXPECT_EQ(q_->FPDF->Version(), u"1.4");
}

// Failed loads leave no handle behind; each successful one is one live handle until it closes.
TEST(LiveHandles, OnlySuccessfulLoadsRegister) {
  const int32_t before = LiveHandleCount();
  EXPECT_EQ(VEXLARION_LoadFromFileW2(u"tests/data/no-such-file.pdf"), nullptr);
  EXPECT_EQ(VEXLARION_LoadFromFileW2(u"tests/data/make-sample.py"), nullptr);
  EXPECT_EQ(LiveHandleCount(), before);
  VXL_HANDLE h = VEXLARION_LoadFromFileW2(u"tests/data/sample.pdf");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(LiveHandleCount(), before + 1);
  EXPECT_EQ(VEXLARION_Close(h), 1);
  EXPECT_EQ(LiveHandleCount(), before);
}

TEST(GdiplusCount, StartupTwiceShutdownThreeTimes) {
  ASSERT_EQ(GdiplusStartupCount(), 0);
  ASSERT_FALSE(gdip::IsGdiplusStarted());
  EXPECT_EQ(VEXLARION_StartupGdip(), 1);
  EXPECT_TRUE(gdip::IsGdiplusStarted());
  EXPECT_EQ(VEXLARION_StartupGdip(), 1);
  EXPECT_EQ(GdiplusStartupCount(), 2);
  VEXLARION_ShutdownGdip();
  EXPECT_TRUE(gdip::IsGdiplusStarted());
  VEXLARION_ShutdownGdip();
  EXPECT_FALSE(gdip::IsGdiplusStarted());
  VEXLARION_ShutdownGdip();
  EXPECT_EQ(GdiplusStartupCount(), 0);
  EXPECT_FALSE(gdip::IsGdiplusStarted());
  // The count works on after the extra shut-down.
  EXPECT_EQ(VEXLARION_StartupGdip(), 1);
  EXPECT_TRUE(gdip::IsGdiplusStarted());
  VEXLARION_ShutdownGdip();
  EXPECT_FALSE(gdip::IsGdiplusStarted());
}

// The count is the library's own: a host's separate start-up of the drawing layer is not ended
// by the export's last shut-down.
TEST(GdiplusCount, SeparateStartupSurvives) {
  uintptr_t token = 0;
  gdip::GdiplusStartupInput input;
  ASSERT_EQ(gdip::GdiplusStartup(&token, &input, nullptr), gdip::Ok);
  EXPECT_EQ(VEXLARION_StartupGdip(), 1);
  VEXLARION_ShutdownGdip();
  EXPECT_TRUE(gdip::IsGdiplusStarted());
  gdip::GdiplusShutdown(token);
  EXPECT_FALSE(gdip::IsGdiplusStarted());
}

}  // namespace
}  // namespace vx
