// The walk itself and the graphics-state operators: leftover operands, save and restore across
// walks, line style, ExtGState dictionaries.
#include <gtest/gtest.h>

#include "support/MessageCapture.h"
#include "tests/render/RasterizerFixture.h"

using namespace vx;
using namespace vxtest;

namespace {

// A text-extraction walk of one content string; the rasterizer is kept for inspection.
struct Walked {
  std::unique_ptr<TPDFDocument> doc;
  std::unique_ptr<TPostScriptRasterizer> r;
};

Walked Walk(const std::string& content, const std::string& resources = "<< >>",
            std::map<int, std::string> objects = {}) {
  PageSetup setup;
  setup.contents = {content};
  setup.resources = resources;
  setup.objects = std::move(objects);
  Walked w;
  w.doc = MakePageDocument(setup);
  w.r = std::make_unique<TPostScriptRasterizer>(w.doc.get(), TRasterizerMode::rmTextExtraction);
  w.r->ProcessCurrentPage(1, false);
  return w;
}

TEST(Interpreter, LeftoverOperandsAreListedTopFirst) {
  MessageCapture messages;
  Walk("1 0 0 rg 10 20");
  ASSERT_EQ(messages.Utf8().size(), 1u);
  EXPECT_EQ(messages.Utf8()[0], "Stack not empty\r\nItems: 2\rValues: 20\r10\r");
}

TEST(Interpreter, OperatorsConsumeTheirOperands) {
  // Nothing is left over, whatever the operator's handler does with its operands.
  MessageCapture messages;
  Walk("/Tag MP /Tag /P DP /Tag BMC EMC /Tag << /MCID 0 >> BDC EMC /X /Props BDC EMC BX EX "
       "/F1 12 Tf BT 1 0 0 1 5 5 Tm 2 3 Td 2 3 TD T* 100 Tz 1 Ts 0 Tr 0 Tc 0 Tw 12 TL (a) Tj (b) ' 1 2 (c) \" "
       "[(a) 1 (b)] TJ ET /Im1 Do /Sh sh /GS gs /Perceptual ri 1 i 10 M 1 j 1 J 0.5 g 0.5 G 1 0 0 rg 1 0 0 RG "
       "0 0 0 1 k 0 0 0 1 K BI /W 1 /H 1 /BPC 8 /CS /G ID \x01 EI "
       "1 0 0 1 0 0 cm q Q");
  EXPECT_TRUE(messages.Texts().empty()) << messages.Utf8()[0];
}

TEST(Interpreter, EmptyContentIsReported) {
  MessageCapture messages;
  Walk("");
  EXPECT_TRUE(messages.Contains("ProcessData Alert: No data to render!"));
}

TEST(Interpreter, GlyphOperatorsOnlyInGlyphProcedures) {
  MessageCapture messages;
  Walk("0 0 d0");
  EXPECT_EQ(messages.Utf8().size(), 1u);
  EXPECT_TRUE(messages.Contains("Items: 3"));
}

TEST(Interpreter, RestoreWithoutSaveIsReportedOnce) {
  MessageCapture messages;
  Walked w = Walk("2 w Q");
  EXPECT_EQ(messages.Utf8(), std::vector<std::string>{"Cannot restore Graphics State"});
  EXPECT_EQ(w.r->FGraphicsConfiguration.LineWidth, 2);
}

TEST(Interpreter, SaveAndRestoreKeepEveryLevel) {
  Walked w = Walk("q 0.5 g 2 w 2 0 0 2 0 0 cm 1 1 m Q 1 1 m");
  const TGraphicsConfiguration& gc = w.r->FGraphicsConfiguration;
  EXPECT_EQ(gc.FillColor.Red, 0);
  EXPECT_EQ(gc.LineWidth, 1);
  EXPECT_EQ(gc.X, 1);  // the CTM is the one before the q
  EXPECT_EQ(gc.CTM, IdentityMatrix);

  std::string nested;
  for (int i = 1; i <= 150; ++i) nested += "q " + std::to_string(i) + " w ";
  for (int i = 150; i >= 1; --i) nested += "Q ";
  nested += "7 w";
  MessageCapture messages;
  Walked deep = Walk(nested);
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_EQ(deep.r->FGraphicsConfiguration.LineWidth, 7);
  EXPECT_EQ(deep.r->FGraphicsConfigurationStack.Depth(), 0);
}

TEST(Interpreter, AWalkRestoresOnlyItsOwnStatesAndClosesWhatItLeaves) {
  PageSetup setup;
  setup.contents = {"0 0 m"};
  auto doc = MakePageDocument(setup);
  TPostScriptRasterizer r(doc.get(), TRasterizerMode::rmTextExtraction);
  MessageCapture messages;
  // A save left open is restored when its walk ends.
  r.ProcessData("q 3 w", false, nullptr, IdentityMatrix, nullptr, false);
  EXPECT_EQ(r.FGraphicsConfiguration.LineWidth, 1);
  EXPECT_EQ(r.FGraphicsConfigurationStack.Depth(), 0);

  // An outer save, then an inner walk that restores more than it saved.
  r.FGraphicsConfiguration.LineWidth = 1;
  TContentWalk outer("", IdentityMatrix);
  r.PushGraphicsConfiguration(outer);
  r.FGraphicsConfiguration.LineWidth = 4;
  messages.Clear();
  r.ProcessData("q 6 w Q Q Q 8 w q 9 w 2 0 0 2 0 0 cm", false, nullptr, IdentityMatrix, nullptr, false);
  EXPECT_EQ(messages.Utf8(), (std::vector<std::string>{"Cannot restore Graphics State", "Cannot restore Graphics State"}));
  // The states left by the walk are closed: its last q is restored at its end.
  EXPECT_EQ(r.FGraphicsConfiguration.LineWidth, 8);
  EXPECT_EQ(r.FGraphicsConfigurationStack.Depth(), 1);
  r.PopGraphicsConfiguration(outer);
  EXPECT_EQ(r.FGraphicsConfiguration.LineWidth, 1);
  EXPECT_EQ(r.FGraphicsConfigurationStack.Depth(), 0);
}

TEST(Interpreter, LineStyleOperators) {
  Walked w = Walk("3.5 w 1.5 j 2.5 J 4 M 0.5 i /Saturation ri");
  const TGraphicsConfiguration& gc = w.r->FGraphicsConfiguration;
  EXPECT_EQ(gc.LineWidth, 3.5f);
  EXPECT_EQ(gc.LineJoin, 2);  // halves to even
  EXPECT_EQ(gc.LineCap, 2);
  EXPECT_EQ(gc.MiterLimit, 4);
  EXPECT_EQ(gc.Flatness, 0.5f);
  EXPECT_EQ(gc.RenderingIntent, "/Saturation");
}

TEST(Interpreter, DashArrays) {
  struct Case {
    const char* content;
    std::vector<float> dashes;
    float phase;
    const char* message;
  };
  const Case cases[] = {
      {"[3] 0 d", {3, 3}, 0, nullptr},
      {"[2 0 1] 4 d", {2, 1, 1}, 4, "Unexpected array length for line dash pattern: 3"},
      {"[4 2] 1 d", {4, 2}, 1, nullptr},
      {"[3] 0 d [] 0 d", {}, 0, nullptr},
      {"[0] 0 d", {0, 0}, 0, nullptr},
  };
  for (const Case& c : cases) {
    MessageCapture messages;
    Walked w = Walk(c.content);
    const TGraphicsConfiguration& gc = w.r->FGraphicsConfiguration;
    EXPECT_EQ(gc.DashArray, c.dashes) << c.content;
    EXPECT_EQ(gc.DashEntries, int32_t(c.dashes.size())) << c.content;
    EXPECT_EQ(gc.DashPhase, c.phase) << c.content;
    if (c.message)
      EXPECT_EQ(messages.Utf8(), std::vector<std::string>{c.message}) << c.content;
    else
      EXPECT_TRUE(messages.Texts().empty()) << c.content;
  }
}

TEST(ExtGState, EntriesSetTheGraphicsState) {
  const std::string resources =
      "<< /ExtGState << /A << /Type /ExtGState /LW 3 /ca 0.5 /CA 1.7 /LC 1 /LJ 2 /ML 4 /BM /Multiply "
      "/OP true /op true /OPM 1 /FL 2 /SM 0.5 /SA true /AIS true /TK true /RI /Perceptual "
      "/TR /Identity /HT /Default >> >> >>";
  MessageCapture messages;
  Walked w = Walk("/A gs", resources);
  EXPECT_TRUE(messages.Texts().empty());
  const TGraphicsConfiguration& gc = w.r->FGraphicsConfiguration;
  EXPECT_EQ(gc.LineWidth, 3);
  EXPECT_EQ(gc.FillColor.Alpha, 128);
  EXPECT_EQ(gc.StrokeColor.Alpha, 255);
  EXPECT_EQ(gc.LineCap, 1);
  EXPECT_EQ(gc.LineJoin, 2);
  EXPECT_EQ(gc.MiterLimit, 4);
  EXPECT_EQ(gc.BlendMode, "Multiply");
  EXPECT_TRUE(gc.OverPrintGlobal && gc.OverPrintStroke && gc.StrokeAdjust && gc.AIS && gc.TextKnockout);
  EXPECT_EQ(gc.OverPrintMode, 1);
  EXPECT_EQ(gc.Flatness, 2);
  EXPECT_EQ(gc.Smoothness, 0.5f);
  EXPECT_EQ(gc.RenderingIntent, "Perceptual");
}

TEST(ExtGState, DashFontAndSoftMask) {
  const std::string resources =
      "<< /ExtGState << /D1 << /D [[3] 0] >> /D3 << /D [[4 0 2] 1] >> /D0 << /D [[] 0] >> "
      "/Bad << /D [3 0] >> /F << /Font [7 0 R 10] >> /FN << /Font [/F1 10] >> "
      "/M << /SMask << /S /Luminosity >> >> /MN << /SMask /None >> /X << /XYZ 1 /LW 6 >> "
      "/P << /Type /Pattern /LW 5 >> /Missing << /LW 99 0 R /ca 0.2 >> >> >>";
  MessageCapture messages;
  Walked w = Walk("/D1 gs", resources);
  const TGraphicsConfiguration* gc = &w.r->FGraphicsConfiguration;
  EXPECT_EQ(gc->DashArray, (std::vector<float>{3, 3}));

  w = Walk("/D3 gs", resources);
  gc = &w.r->FGraphicsConfiguration;
  EXPECT_EQ(gc->DashArray, (std::vector<float>{4, 1, 2}));
  EXPECT_EQ(gc->DashPhase, 1);
  EXPECT_TRUE(messages.Contains("Unexpected array length for line dash pattern: 3"));

  w = Walk("/D1 gs /D0 gs /Bad gs", resources);
  EXPECT_EQ(w.r->FGraphicsConfiguration.DashEntries, 0);

  w = Walk("/F gs /FN gs", resources);
  EXPECT_EQ(w.r->FGraphicsConfiguration.TextFont, "7 0 R");
  EXPECT_EQ(w.r->FGraphicsConfiguration.TextSize, 10);

  w = Walk("/M gs", resources);
  EXPECT_NE(w.r->FGraphicsConfiguration.SMask, nullptr);
  w = Walk("/M gs /MN gs", resources);
  EXPECT_EQ(w.r->FGraphicsConfiguration.SMask, nullptr);

  messages.Clear();
  w = Walk("/X gs", resources);
  EXPECT_EQ(messages.Utf8(), std::vector<std::string>{"Unknown ExtGState entry: XYZ\r\nExtGState: /X"});
  EXPECT_EQ(w.r->FGraphicsConfiguration.LineWidth, 6);

  messages.Clear();
  w = Walk("/P gs /Nothing gs /Missing gs", resources);
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_EQ(w.r->FGraphicsConfiguration.LineWidth, 1);
  EXPECT_EQ(w.r->FGraphicsConfiguration.FillColor.Alpha, 51);
}

TEST(ExtGState, ColourOperatorsKeepTheAlpha) {
  const std::string resources = "<< /ExtGState << /A << /CA 0.5 /ca -1 >> >> >>";
  Walked w = Walk("/A gs 1 0 0 RG 0.5 g", resources);
  const TGraphicsConfiguration& gc = w.r->FGraphicsConfiguration;
  EXPECT_EQ(gc.StrokeColor.Alpha, 128);
  EXPECT_EQ(gc.StrokeColor.Red, 255);
  EXPECT_EQ(gc.StrokeColor.Green, 0);
  EXPECT_EQ(gc.FillColor.Alpha, 0);
  EXPECT_EQ(gc.FillColor.Red, 128);
  EXPECT_EQ(gc.FillColor.Blue, 128);
}

}  // namespace

namespace {

TEST(Interpreter, LeftoverListingIsBounded) {
  std::string content;
  for (int i = 0; i < 5000; ++i) content += std::to_string(i) + " ";
  MessageCapture messages;
  Walk(content);
  ASSERT_EQ(messages.Utf8().size(), 1u);
  const std::string m = messages.Utf8()[0];
  EXPECT_EQ(m.rfind("Stack not empty\r\nItems: 5000\rValues: 4999\r4998\r", 0), 0u);
  EXPECT_NE(m.find("\r4000\r...\r"), std::string::npos);
  EXPECT_EQ(m.find("\r3999\r"), std::string::npos);
}

class GlyphWalk : public RasterizerTest {};

TEST_F(GlyphWalk, DrawingBeforeTheGlyphSurfaceDoesNothing) {
  // A glyph procedure walked by a rendering rasterizer without a target: paths, paints, clips and
  // saves before d0 neither fail nor report, and d0 takes its operands.
  PageSetup setup;
  setup.contents = {"0 0 m"};
  auto doc = MakePageDocument(setup);
  TPostScriptRasterizer r(doc.get(), TRasterizerMode::rmRendering);
  MessageCapture messages;
  r.ProcessData("q 1 0 0 rg 0 0 10 10 re W n 0 0 10 10 re f 2 w 0 0 m 5 5 l S Q 750 0 d0", false, nullptr,
                IdentityMatrix, nullptr, true);
  EXPECT_TRUE(messages.Texts().empty());
}

TEST(WalkGuard, RefusesObjectsInProgressAndDeepNesting) {
  TWalkGuard guard;
  int a = 0, b = 0;
  {
    TWalkGuard::TEntry first = guard.Enter(&a);
    ASSERT_TRUE(first);
    EXPECT_FALSE(guard.Enter(&a));
    TWalkGuard::TEntry second = guard.Enter(&b);
    EXPECT_TRUE(second);
    EXPECT_TRUE(guard.Enter(nullptr));  // depth only, never "in progress"
    EXPECT_EQ(guard.Depth(), 2);
  }
  EXPECT_EQ(guard.Depth(), 0);
  EXPECT_TRUE(guard.Enter(&a));
  std::vector<TWalkGuard::TEntry> nested;
  for (int i = 0; i < TWalkGuard::MaxDepth; ++i) nested.push_back(guard.Enter(nullptr));
  EXPECT_FALSE(guard.Enter(&b));
  nested.pop_back();
  EXPECT_TRUE(guard.Enter(&b));
}

}  // namespace
