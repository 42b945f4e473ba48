// The text exports: page text in its formats, area text and search over the word cache.
#include <gtest/gtest.h>
#include <vexlarion/vexlarion.h>

#include "exports/ExportFixtures.h"
#include "exports/ProgramRun.h"
#include "support/MessageCapture.h"
#include "support/PdfWriter.h"

namespace {

using namespace vxtest;

// Two pages 612 x 792 with Helvetica text; page 1 also holds an operator the interpreter
// reports, so that each extraction of it shows one message.
std::string TextPdf() {
  PdfWriter w;
  w.Set(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.Set(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] "
           "/Resources << /Font << /F1 7 0 R >> >> >>");
  w.Set(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
  w.Set(4, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
  w.SetStream(5, "", "BT /F1 10 Tf 100 700 Td (Hello world) Tj 0 -20 Td (Hello again) Tj ET 0 0 m 1 2 3 4 5 6 7 8 re");
  w.SetStream(6, "", "BT /F1 10 Tf 100 500 Td (second page) Tj ET");
  w.Set(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  w.SetTrailer("/Root 1 0 R");
  return w.Build();
}

class TextExports : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(h); }
  ScratchDir dir;
  Handle h{LoadFile(dir.Write("text.pdf", TextPdf()))};
};

TEST_F(TextExports, FormatsOfTheCachedWords) {
  // Helvetica 10: "Hello" is 2278 glyph units wide, the blank 278; descent -207, ascent 718.
  const std::string positions = U8(VEXLARION_GetTextW2(h.get()));
  EXPECT_EQ(positions.substr(0, positions.find("\r\n") + 2),
            "100|||94.07001|||122.78|||94.07001|||122.78|||84.82001|||100|||84.82001|||Hello\r\n");
  VEXLARION_SetFieldDelimiterW2(h.get(), u",");
  VEXLARION_SetExtraTextExtractionEx2(h.get(), 2);
  const std::string fonts = U8(VEXLARION_GetTextW2(h.get()));
  EXPECT_EQ(fonts.substr(0, fonts.find("\r\n")), "Arial,10,100,94.07001,122.78,94.07001,122.78,84.82001,100,84.82001,Hello");
  VEXLARION_SetExtraTextExtractionEx2(h.get(), 0);
  EXPECT_EQ(U8(VEXLARION_GetTextW2(h.get())), "Hello world\r\nHello again");
}

TEST_F(TextExports, EachPageIsExtractedOnce) {
  MessageCapture messages;
  VEXLARION_SetSilentMode(0);
  VEXLARION_GetTextW2(h.get());
  const size_t once = messages.Texts().size();
  EXPECT_GT(once, 0u);
  VEXLARION_GetTextAreaW(h.get(), -1, -1, -1, -1);
  float l = 0, t = 0, w = 0, ht = 0;
  int32_t index = 0;
  VEXLARION_FindTextW(h.get(), u"Hello", 0, &l, &t, &w, &ht, 1, &index);
  VEXLARION_SetSilentMode(1);
  EXPECT_EQ(messages.Texts().size(), once);
  ASSERT_EQ(VEXLARION_SelectPage2(h.get(), 2), 1);
  EXPECT_EQ(U8(VEXLARION_GetTextAreaW(h.get(), -1, -1, -1, -1)), "second page");
  ASSERT_EQ(VEXLARION_SelectPage2(h.get(), 1), 1);
  EXPECT_EQ(U8(VEXLARION_GetTextAreaW(h.get(), 90, 80, 100, 20)), "Hello world");
}

TEST_F(TextExports, SearchReportsBoxesAndContinues) {
  float l = -1, t = -1, w = -1, ht = -1;
  int32_t index = 0;
  ASSERT_EQ(VEXLARION_FindTextW(h.get(), u"hello", 0, &l, &t, &w, &ht, 2, &index), 1);
  EXPECT_EQ(index, 3);
  EXPECT_FLOAT_EQ(l, 100);
  EXPECT_NEAR(t, 792 - 680 - 7.18, 1e-3);
  EXPECT_NEAR(w, 22.78, 1e-3);
  EXPECT_NEAR(ht, 9.25, 1e-3);
  // No third one: the outputs stay.
  EXPECT_EQ(VEXLARION_FindTextW(h.get(), u"hello", 0, &l, &t, &w, &ht, 1, &index), 0);
  EXPECT_EQ(index, 3);
  EXPECT_FLOAT_EQ(l, 100);
  index = 0;
  EXPECT_EQ(VEXLARION_FindTextW(h.get(), u"hello", 1, &l, &t, &w, &ht, 1, &index), 0);
  EXPECT_EQ(VEXLARION_FindTextW(h.get(), u"Hello world", 1, &l, &t, &w, &ht, 1, &index), 1);
  EXPECT_NEAR(w, 10 * (2278 + 278 + 2389) / 1000.0, 1e-3);
  EXPECT_EQ(VEXLARION_FindTextW(h.get(), nullptr, 1, &l, &t, &w, &ht, 1, &index), 0);
  EXPECT_EQ(VEXLARION_FindTextW(h.get(), u"Hello", 1, &l, &t, &w, &ht, 1, nullptr), 0);
}

ProgramRun Vexlarion(std::vector<std::string> args) {
  args.insert(args.begin(), ToolPath().string());
  return RunProgram(args);
}

TEST_F(TextExports, TextCommand) {
  const std::string file = (dir.Path() / "text.pdf").string();
  ProgramRun r = Vexlarion({"text", file});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Hello world\nHello again\n\f\nsecond page\n");
  r = Vexlarion({"text", file, "--page", "1", "--format", "positions", "--delimiter", ";"});
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "100;94.07001;122.78;94.07001;122.78;84.82001;100;84.82001;Hello");
  r = Vexlarion({"text", file, "--pages", "1-1", "--area", "90,80,100,20"});
  EXPECT_EQ(r.out, "Hello world\n");
  EXPECT_EQ(Vexlarion({"text", file, "--format", "xml"}).status, 2);
  EXPECT_EQ(Vexlarion({"text", file, "--area", "1,2,3"}).status, 2);
}

TEST_F(TextExports, TextCommandJoinsWordsHyphenatedAtLineEnds) {
  PdfWriter w;
  w.Set(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.Set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  w.Set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
           "/Resources << /Font << /F1 5 0 R >> >> >>");
  w.SetStream(4, "", "BT /F1 10 Tf 100 700 Td (hyphen-) Tj 0 -20 Td (ated and -) Tj 0 -20 Td (alone) Tj ET");
  w.Set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  w.SetTrailer("/Root 1 0 R");
  const std::string file = dir.Write("hyphen.pdf", w.Build()).string();
  EXPECT_EQ(Vexlarion({"text", file}).out, "hyphenated and -\nalone\n");
  // Area text and the export keep the words as captured.
  EXPECT_EQ(Vexlarion({"text", file, "--area", "0,0,612,792"}).out, "hyphen-\nated and -\nalone\n");
}

TEST_F(TextExports, SearchCommand) {
  const std::string file = (dir.Path() / "text.pdf").string();
  ProgramRun r = Vexlarion({"search", file, "hello"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "page 1: 100 84.82001 22.779999 9.25\npage 1: 100 104.82001 22.779999 9.25\n");
  EXPECT_EQ(Vexlarion({"search", file, "hello", "--case-sensitive"}).status, 1);
  EXPECT_EQ(Vexlarion({"search", file, "page", "--page", "2"}).out, "page 2: 135.02 284.82 22.240005 9.25\n");
  EXPECT_EQ(Vexlarion({"search", file}).status, 2);
}

TEST(TextExportsHandles, AHugePageCountAllocatesNothingByIt) {
  PdfWriter w;
  w.Set(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.Set(2, "<< /Type /Pages /Kids [3 0 R] /Count 2000000000 /MediaBox [0 0 100 100] >>");
  w.Set(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>");
  w.SetStream(4, "", "BT /F1 10 Tf 10 50 Td (one) Tj ET");
  w.Set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  w.SetTrailer("/Root 1 0 R");
  ScratchDir dir;
  Handle h(LoadFile(dir.Write("count.pdf", w.Build())));
  ASSERT_TRUE(h);
  ASSERT_EQ(VEXLARION_SelectPage2(h.get(), 1), 1);
  EXPECT_EQ(U8(VEXLARION_GetTextAreaW(h.get(), -1, -1, -1, -1)), "one");
  ProgramRun r = Vexlarion({"text", (dir.Path() / "count.pdf").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "one\n");
}

TEST(TextExportsHandles, ClosedHandlesAnswerEmpty) {
  EXPECT_EQ(U8(VEXLARION_GetTextW2(nullptr)), "");
  EXPECT_EQ(U8(VEXLARION_GetTextAreaW(nullptr, 0, 0, 1, 1)), "");
  float v = 0;
  int32_t i = 0;
  EXPECT_EQ(VEXLARION_FindTextW(nullptr, u"x", 0, &v, &v, &v, &v, 1, &i), 0);
}

}  // namespace
