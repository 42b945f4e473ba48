// Annotations drawn after the page content: the flags per device, appearance placement and
// states, field values and their alignment, and the faults an appearance must not carry over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/Annotations.h"
#include "support/MessageCapture.h"
#include "tests/platform/GdipProbe.h"
#include "tests/render/RasterizerFixture.h"

using namespace vx;
using namespace vxtest;

namespace {

using Annotations = RasterizerTest;

constexpr const char* kBlackSquare = "0 g 0 0 10 10 re f";

bool Dark(gdip::ARGB c) { return (c >> 24) == 0xFF && ((c >> 16) & 0xFF) < 128 && (c & 0xFF) < 128; }

// A 300 x 800 page (one pixel a point at 72 dpi) with the content given and annotations
// 60, 61, ... listed in /Annots; further objects from 70 on.
struct AnnotPage {
  std::string content = "";
  std::vector<std::string> annots;  // annotation dictionaries
  std::string annotsArray;          // when set, the /Annots array as written
  std::map<int, std::string> objects;
  std::map<int, std::pair<std::string, std::string>> streams;
  std::string pageExtra;  // more page entries, such as "/Rotate 90"
};

class AnnotRender {
 public:
  AnnotRender(Annotations& t, const AnnotPage& p, TRasterizerDestDev device = TRasterizerDestDev::rddForScreen) {
    PageSetup s;
    s.mediaBox = "[0 0 300 800]";
    s.contents = {p.content.empty() ? std::string(" ") : p.content};
    std::string list = "[";
    for (size_t i = 0; i < p.annots.size(); ++i) {
      s.objects[int(60 + i)] = p.annots[i];
      list += std::to_string(60 + i) + " 0 R ";
    }
    list += "]";
    s.pageExtra = "/Annots " + (p.annotsArray.empty() ? list : p.annotsArray) + " " + p.pageExtra;
    for (const auto& [n, body] : p.objects) s.objects[n] = body;
    for (const auto& [n, st] : p.streams) s.streams[n] = st;
    doc_ = MakePageDocument(s);
    RasterizerTest::RenderOptions o;
    o.device = device;
    o.annotations = true;
    bitmap_ = t.Render(*doc_, o);
  }
  // Ink at the point (x, y) of the page.
  bool InkAt(double x, double y) { return Dark(Probe(*bitmap_, int(x), int(800 - y))); }
  // The colour at the point (x, y) of an upright page.
  gdip::ARGB ColourAt(double x, double y) { return Probe(*bitmap_, int(x), int(800 - y)); }
  // Ink at the device pixel (x, y), whatever the page's rotation.
  bool InkAtPixel(int x, int y) { return Dark(Probe(*bitmap_, x, y)); }
  // The page-space bounds of the ink inside [x0, x1) x [y0, y1); false when there is none.
  bool InkBounds(int x0, int y0, int x1, int y1, TRectF& r) {
    bool any = false;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        if (!InkAt(x + 0.5, y + 0.5)) continue;
        if (!any) r = TRectF{float(x), float(y + 1), float(x + 1), float(y)};
        any = true;
        r.Left = std::min(r.Left, float(x));
        r.Right = std::max(r.Right, float(x + 1));
        r.Bottom = std::min(r.Bottom, float(y));
        r.Top = std::max(r.Top, float(y + 1));
      }
    return any;
  }

 private:
  std::unique_ptr<TPDFDocument> doc_;
  std::unique_ptr<gdip::Bitmap> bitmap_;
};

// The ink found inside Area covers Expected, to a point.
void ExpectInkIn(AnnotRender& R, const TRectF& Area, const TRectF& Expected, const char* What) {
  TRectF ink;
  ASSERT_TRUE(R.InkBounds(int(Area.Left), int(Area.Bottom), int(Area.Right), int(Area.Top), ink)) << What;
  EXPECT_NEAR(ink.Left, Expected.Left, 1) << What;
  EXPECT_NEAR(ink.Right, Expected.Right, 1) << What;
  EXPECT_NEAR(ink.Bottom, Expected.Bottom, 1) << What;
  EXPECT_NEAR(ink.Top, Expected.Top, 1) << What;
}

// An annotation whose appearance (stream 70 + Index) fills its whole box in black.
std::string SquareAnnot(const std::string& rect, const std::string& extra = "", int index = 0) {
  return "<< /Type /Annot /Subtype /Square /Rect " + rect + " /AP << /N " + std::to_string(70 + index) +
         " 0 R >> " + extra + " >>";
}

TEST(AnnotationFlags, DevicesShowWhatTheirFlagsAllow) {
  using D = TRasterizerDestDev;
  struct Case {
    int32_t flags;
    bool screen, printer;
  } cases[] = {{0, true, false},  {kAnnotPrint, true, true}, {kAnnotHidden | kAnnotPrint, false, false},
               {kAnnotNoView, false, false}, {kAnnotNoView | kAnnotPrint, false, true}, {1 | 8 | 16, true, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(AnnotationShown(c.flags, D::rddForScreen), c.screen) << c.flags;
    EXPECT_EQ(AnnotationShown(c.flags, D::rddForPrinter), c.printer) << c.flags;
    EXPECT_FALSE(AnnotationShown(c.flags, D::rddDontCare)) << c.flags;
  }
}

TEST_F(Annotations, FlagsChooseWhatEachDeviceDraws) {
  // Three squares: no flags at x 10, Print at x 30, NoView with Print at x 50.
  AnnotPage p;
  p.annots = {SquareAnnot("[10 10 20 20]", "", 0), SquareAnnot("[30 10 40 20]", "/F 4", 0),
              SquareAnnot("[50 10 60 20]", "/F 36", 0)};
  p.streams[70] = {"/BBox [0 0 10 10]", kBlackSquare};
  struct Case {
    TRasterizerDestDev device;
    bool drawn[3];
  } cases[] = {{TRasterizerDestDev::rddForScreen, {true, true, false}},
               {TRasterizerDestDev::rddForPrinter, {false, true, true}},
               {TRasterizerDestDev::rddDontCare, {false, false, false}}};
  for (const Case& c : cases) {
    AnnotRender r(*this, p, c.device);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.InkAt(15 + 20 * i, 15), c.drawn[i]) << int(c.device) << " " << i;
  }
}

TEST(AnnotationPlacement, BoxesMeetAtTheirLowerLeftCorners) {
  TPDFMatrix m;
  ASSERT_TRUE(AppearancePlacement(TRectF{50, 740, 250, 700}, TRectF{0, 20, 100, 0}, m));
  EXPECT_EQ(m, MakeMatrix(2, 0, 0, 2, 50, 700));
  // A box away from the origin: Rect.ll - s * BBox.ll.
  ASSERT_TRUE(AppearancePlacement(TRectF{50, 740, 250, 700}, TRectF{10, 30, 110, 10}, m));
  EXPECT_EQ(m, MakeMatrix(2, 0, 0, 2, 30, 680));
  // No width or height in either box.
  EXPECT_FALSE(AppearancePlacement(TRectF{50, 740, 250, 700}, TRectF{0, 0, 100, 0}, m));
  EXPECT_FALSE(AppearancePlacement(TRectF{50, 740, 50, 700}, TRectF{0, 20, 100, 0}, m));
  // A square turned by 45 degrees keeps its size through the four corners.
  const TRectF turned = TransformedBounds(MakeMatrix(0.7071068f, 0.7071068f, -0.7071068f, 0.7071068f, 0, 0),
                                          TRectF{0, 100, 100, 0});
  EXPECT_NEAR(turned.Right - turned.Left, 141.42, 0.01);
  EXPECT_NEAR(turned.Top - turned.Bottom, 141.42, 0.01);
}

TEST_F(Annotations, AppearanceIsScaledIntoItsRect) {
  // BBox [0 0 100 20] in Rect [50 700 250 740]: scale 2, origin at (50, 700); the 10 x 10 square
  // covers 50..70 x 700..720.
  for (const char* bbox : {"[0 0 100 20]", "[10 10 110 30]"}) {
    AnnotPage p;
    p.annots = {SquareAnnot("[50 700 250 740]")};
    const std::string square = std::string(bbox) == "[0 0 100 20]" ? kBlackSquare : "0 g 10 10 10 10 re f";
    p.streams[70] = {std::string("/BBox ") + bbox, square};
    AnnotRender r(*this, p);
    ExpectInkIn(r, TRectF{30, 760, 270, 680}, TRectF{50, 720, 70, 700}, bbox);
  }
}

TEST_F(Annotations, AppearanceStateSelectsTheStream) {
  // /On draws at the left of the rect, /Off at its right.
  for (const char* state : {"/On", "/Off"}) {
    AnnotPage p;
    p.annots = {"<< /Type /Annot /Subtype /Widget /Rect [100 100 200 110] /AS " + std::string(state) +
                " /AP << /N << /On 70 0 R /Off 71 0 R >> >> >>"};
    p.streams[70] = {"/BBox [0 0 100 10]", "0 g 0 0 10 10 re f"};
    p.streams[71] = {"/BBox [0 0 100 10]", "0 g 90 0 10 10 re f"};
    AnnotRender r(*this, p);
    const bool on = std::string(state) == "/On";
    EXPECT_EQ(r.InkAt(105, 105), on) << state;
    EXPECT_EQ(r.InkAt(195, 105), !on) << state;
  }
}

TEST_F(Annotations, FieldValueFollowsItsQuadding) {
  // "Hello" at 12 points in a 160 x 20 field: two points in from its sides, baseline at the
  // middle less 0.3 of the size (50 - 3.6, rounded to 46).
  struct Case {
    int q;
    float left, right;  // the expected edge, or -1
  } cases[] = {{0, 22.5, -1}, {1, -1, -1}, {2, -1, 178}};
  float widths[3] = {};
  for (const Case& c : cases) {
    AnnotPage p;
    p.annots = {"<< /Type /Annot /Subtype /Widget /FT /Tx /Rect [20 40 180 60] /V (Hello) /DA (/Helv 12 Tf 0 g) /Q " +
                std::to_string(c.q) + " >>"};
    AnnotRender r(*this, p);
    TRectF ink;
    ASSERT_TRUE(r.InkBounds(0, 30, 300, 70, ink)) << c.q;
    widths[c.q] = ink.Right - ink.Left;
    EXPECT_GT(widths[c.q], 20) << c.q;
    if (c.left >= 0) {
      EXPECT_NEAR(ink.Left, c.left, 2) << c.q;
    }
    if (c.right >= 0) {
      EXPECT_NEAR(ink.Right, c.right, 2) << c.q;
    }
    if (c.q == 1) {
      EXPECT_NEAR((ink.Left + ink.Right) / 2, 100, 2);
    }
    EXPECT_NEAR(ink.Bottom, 46, 1) << c.q;
  }
}

TEST_F(Annotations, FieldValueStaysInsideItsField) {
  // A value longer than its field, and one at a negative size (drawn turned over, leftwards from
  // the start): neither reaches past the field less its border.
  for (const char* da : {"/Helv 12 Tf 0 g", "/Helv -12 Tf 0 g"}) {
    AnnotPage p;
    p.annots = {std::string("<< /Subtype /Widget /FT /Tx /Rect [100 100 160 130] /V (A long value that overflows) /DA (") +
                da + ") >>"};
    AnnotRender r(*this, p);
    TRectF ink;
    ASSERT_TRUE(r.InkBounds(0, 0, 300, 300, ink)) << da;
    EXPECT_GE(ink.Left, 101) << da;
    EXPECT_LE(ink.Right, 159) << da;
    EXPECT_GE(ink.Bottom, 101) << da;
    EXPECT_LE(ink.Top, 129) << da;
  }
}

TEST_F(Annotations, FieldRectGivenByAnyTwoCornersHoldsItsValue) {
  // The field of the quadding test with its corners swapped: left-aligned two points in from
  // x 20, baseline at 46.
  for (const char* rect : {"[180 60 20 40]", "[20 60 180 40]", "[180 40 20 60]"}) {
    AnnotPage p;
    p.annots = {std::string("<< /Type /Annot /Subtype /Widget /FT /Tx /Rect ") + rect +
                " /V (Hello) /DA (/Helv 12 Tf 0 g) /Q 0 >>"};
    AnnotRender r(*this, p);
    TRectF ink;
    ASSERT_TRUE(r.InkBounds(0, 0, 300, 100, ink)) << rect;
    EXPECT_NEAR(ink.Left, 22.5, 2) << rect;
    EXPECT_LT(ink.Right, 100) << rect;
    EXPECT_NEAR(ink.Bottom, 46, 1) << rect;
  }
}

TEST_F(Annotations, WhatDrawsNothing) {
  struct Case {
    const char* what;
    std::string annot;
  } cases[] = {
      {"a name value", "<< /Subtype /Widget /FT /Btn /Rect [20 40 180 60] /V /Yes /DA (/Helv 12 Tf 0 g) >>"},
      {"an inherited value", "<< /Subtype /Widget /Rect [20 40 180 60] /Parent 70 0 R /DA (/Helv 12 Tf 0 g) >>"},
      {"a link", "<< /Subtype /Link /Rect [20 40 180 60] /V (Hello) /DA (/Helv 12 Tf 0 g) >>"},
  };
  for (const Case& c : cases) {
    AnnotPage p;
    p.annots = {c.annot};
    p.objects[70] = "<< /FT /Tx /V (Hello) >>";
    AnnotRender r(*this, p);
    TRectF ink;
    EXPECT_FALSE(r.InkBounds(0, 30, 300, 70, ink)) << c.what;
  }
  // A dictionary written into the array itself.
  AnnotPage direct;
  direct.annotsArray = "[<< /Subtype /Square /Rect [10 10 20 20] /AP << /N 70 0 R >> >>]";
  direct.streams[70] = {"/BBox [0 0 10 10]", kBlackSquare};
  EXPECT_FALSE(AnnotRender(*this, direct).InkAt(15, 15));
}

TEST_F(Annotations, BadEntriesAreReportedAndTheNextIsDrawn) {
  struct Case {
    std::string annot;
    const char* message;  // nullptr: skipped silently
  } cases[] = {
      {SquareAnnot("[10 10 20]"), "Invalid Rect entry for Annotation rendering: "},
      {"<< /Subtype /Square /Rect [10 10 20 20] /AP << /N << /On 70 0 R >> >> >>",
       "No stream object found for Annotation rendering: "},
      {SquareAnnot("[10 10 20 20]", "", 1), "Invalid BBox for Annotation rendering: "},
      {SquareAnnot("[10 10 20 20]", "", 2), nullptr},
      // A matrix that flattens the box: no width left, skipped (no infinite scale).
      {SquareAnnot("[10 10 20 20]", "", 3), nullptr},
  };
  for (const Case& c : cases) {
    AnnotPage p;
    p.annots = {c.annot, SquareAnnot("[40 10 50 20]")};
    p.streams[70] = {"/BBox [0 0 10 10]", kBlackSquare};
    p.streams[71] = {"/BBox [0 50 100 50]", kBlackSquare};
    p.streams[72] = {"/BBox [0 0 10]", kBlackSquare};
    p.streams[73] = {"/BBox [0 0 10 10] /Matrix [1 0 1 0 0 0]", kBlackSquare};
    MessageCapture messages;
    AnnotRender r(*this, p);
    EXPECT_FALSE(r.InkAt(15, 15)) << c.annot;
    EXPECT_TRUE(r.InkAt(45, 15)) << c.annot;
    if (c.message) {
      EXPECT_TRUE(messages.Contains(c.message)) << c.annot;
    } else {
      EXPECT_TRUE(messages.Texts().empty()) << c.annot;
    }
  }
}

TEST_F(Annotations, BoxGivenByAnyTwoCornersIsDrawn) {
  // The box's corners in either order in x and y: the square still lands at the rect's
  // lower left, scaled by 2.
  for (const char* bbox : {"[0 20 20 0]", "[20 0 0 20]", "[20 20 0 0]"}) {
    AnnotPage p;
    p.annots = {SquareAnnot("[100 100 140 140]")};
    p.streams[70] = {std::string("/BBox ") + bbox, kBlackSquare};
    MessageCapture messages;
    AnnotRender r(*this, p);
    ExpectInkIn(r, TRectF{80, 160, 160, 80}, TRectF{100, 120, 120, 100}, bbox);
    EXPECT_FALSE(messages.Contains("Invalid BBox")) << bbox;
  }
}

TEST_F(Annotations, TurnedAppearanceFillsItsRect) {
  // A square turned by 45 degrees: its four corners give a box 141 wide, fitted into the rect;
  // its centre is inked, the rect's corners are not.
  AnnotPage p;
  p.annots = {SquareAnnot("[100 100 200 200]")};
  p.streams[70] = {"/BBox [0 0 100 100] /Matrix [0.7071068 0.7071068 -0.7071068 0.7071068 0 0]",
                   "0 g 0 0 100 100 re f"};
  AnnotRender r(*this, p);
  EXPECT_TRUE(r.InkAt(150, 150));
  EXPECT_TRUE(r.InkAt(150, 103));
  EXPECT_FALSE(r.InkAt(103, 103));
  EXPECT_FALSE(r.InkAt(197, 197));
}

TEST_F(Annotations, ContentLeavesNoMatrixOrClipBehind) {
  // The content ends with an unbalanced cm and a clip to a corner of the page.
  AnnotPage p;
  p.content = "0.5 0 0 0.5 100 100 cm 0 0 10 10 re W n";
  p.annots = {SquareAnnot("[50 50 70 70]")};
  p.streams[70] = {"/BBox [0 0 10 10]", kBlackSquare};
  AnnotRender r(*this, p);
  EXPECT_TRUE(r.InkAt(52, 52));
  EXPECT_TRUE(r.InkAt(68, 68));
  EXPECT_FALSE(r.InkAt(102, 102));
}

TEST_F(Annotations, SelfDrawingAppearanceEndsWithAReport) {
  AnnotPage p;
  p.annots = {SquareAnnot("[10 10 20 20]")};
  p.streams[70] = {"/Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /X 70 0 R >> >>", "0 g 0 0 10 10 re f /X Do"};
  MessageCapture messages;
  AnnotRender r(*this, p);
  EXPECT_TRUE(r.InkAt(15, 15));
  EXPECT_TRUE(messages.Contains("Content drawn from within itself: drawing skipped"));
}

// Markup annotations without an appearance, drawn from their own entries. Each case lists
// points of the page that must be inked and points that must stay blank.
TEST_F(Annotations, MarkupWithoutAppearanceIsDrawnFromItsEntries) {
  struct Case {
    const char* what;
    std::string annot;
    std::vector<std::pair<double, double>> inked, blank;
  } cases[] = {
      {"square outline", "<< /Subtype /Square /Rect [100 100 200 160] /C [0 0 0] /BS << /W 4 >> >>",
       {{101, 130}, {199, 130}, {150, 101}, {150, 159}}, {{150, 130}, {96, 130}, {204, 130}}},
      {"square with the Border width", "<< /Subtype /Square /Rect [100 100 200 160] /C [0] /Border [0 0 6] >>",
       {{105, 130}}, {{108, 130}, {150, 130}}},
      {"filled square", "<< /Subtype /Square /Rect [100 100 200 160] /C [0 0 0] /IC [0 0 0] >>",
       {{150, 130}, {101, 130}}, {{96, 130}}},
      {"square inside its differences", "<< /Subtype /Square /Rect [100 100 200 160] /IC [0] /RD [10 10 10 10] >>",
       {{112, 112}, {150, 130}}, {{105, 105}, {195, 155}}},
      {"circle", "<< /Subtype /Circle /Rect [100 100 200 200] /C [0 0 0] /BS << /W 3 >> >>",
       {{101.5, 150}, {150, 198.5}}, {{150, 150}, {103, 103}, {197, 197}}},
      {"line", "<< /Subtype /Line /Rect [0 0 300 300] /L [50 50 250 50] /C [0 0 0] /BS << /W 2 >> >>",
       {{60, 50}, {240, 50}}, {{150, 55}, {40, 60}}},
      {"ink", "<< /Subtype /Ink /Rect [0 0 300 300] /InkList [[20 20 80 20] [20 200 20 260]] /C [0 0 0] /BS << /W 3 >> >>",
       {{50, 20}, {20, 230}}, {{50, 230}}},
      {"polygon filled", "<< /Subtype /Polygon /Rect [0 0 300 300] /Vertices [100 100 200 100 150 200] /IC [0] >>",
       {{150, 130}}, {{110, 180}}},
      {"polyline", "<< /Subtype /PolyLine /Rect [0 0 300 300] /Vertices [100 100 200 100 200 200] /C [0] /BS << /W 2 >> >>",
       {{150, 100}, {200, 150}}, {{150, 150}, {120, 130}}},
      {"underline", "<< /Subtype /Underline /Rect [0 0 300 300] /QuadPoints [100 132 200 132 100 100 200 100] /C [0 0 0] >>",
       {{150, 102.5}}, {{150, 116}, {150, 130}}},
      {"strike-out", "<< /Subtype /StrikeOut /Rect [0 0 300 300] /QuadPoints [100 132 200 132 100 100 200 100] /C [0 0 0] >>",
       {{150, 112}}, {{150, 102.5}, {150, 128}}},
      {"squiggly", "<< /Subtype /Squiggly /Rect [0 0 300 300] /QuadPoints [100 164 200 164 100 100 200 100] /C [0 0 0] >>",
       {}, {{150, 130}, {150, 150}}},
      {"note icon", "<< /Subtype /Text /Rect [100 100 120 120] >>", {{101.5, 110}, {110, 113.85}, {110, 118.5}},
       {{110, 105}, {103.5, 113.85}, {125, 110}}},
      // The icon keeps its size, centred on a rectangle larger or smaller than itself.
      {"note icon in a larger rect", "<< /Subtype /Text /Rect [100 100 140 140] >>", {{111.5, 120}, {120, 128.5}},
       {{103, 120}, {120, 136.5}}},
      {"note icon in a smaller rect", "<< /Subtype /Text /Rect [100 100 110 110] >>", {{96.5, 105}, {105, 113.5}},
       {{105, 111.5}, {117, 105}}},
      // A squiggle of billions of corners is left out, not built.
      {"squiggly too fine", "<< /Subtype /Squiggly /Rect [0 0 300 300] /QuadPoints [0 100.001 1e6 100.001 0 100 1e6 100] /C [0] >>",
       {}, {{150, 100}}},
      {"icon of another name", "<< /Subtype /Text /Name /Key /Rect [100 100 120 120] >>", {}, {{101.5, 110}}},
      // Nothing to paint with, or hidden.
      {"no colours", "<< /Subtype /Square /Rect [100 100 200 160] /BS << /W 4 >> >>", {}, {{101, 130}, {150, 130}}},
      {"no border width", "<< /Subtype /Square /Rect [100 100 200 160] /C [0] /BS << /W 0 >> >>", {}, {{100.5, 130}}},
      {"hidden", "<< /Subtype /Square /Rect [100 100 200 160] /C [0] /IC [0] /F 2 >>", {}, {{150, 130}}},
      {"link", "<< /Subtype /Link /Rect [100 100 200 160] /C [0] /IC [0] >>", {}, {{100.5, 130}, {150, 130}}},
  };
  for (const Case& c : cases) {
    AnnotPage p;
    p.annots = {c.annot};
    AnnotRender r(*this, p);
    for (auto [x, y] : c.inked) EXPECT_TRUE(r.InkAt(x, y)) << c.what << " at " << x << "," << y;
    for (auto [x, y] : c.blank) EXPECT_FALSE(r.InkAt(x, y)) << c.what << " at " << x << "," << y;
    if (std::string(c.what) == "squiggly") {
      TRectF ink;
      ASSERT_TRUE(r.InkBounds(90, 90, 210, 130, ink)) << c.what;
      EXPECT_NEAR(ink.Left, 100, 2);
      EXPECT_NEAR(ink.Right, 200, 9);
      EXPECT_LT(ink.Top, 120);
    }
  }
}

TEST_F(Annotations, HighlightMultipliesItsColourIntoThePage) {
  // Black ink under the quadrilateral stays black; the white page beside it takes the colour.
  struct Case {
    const char* what;
    std::string quads, colour;
    gdip::ARGB onPaper;
  } cases[] = {
      {"yellow", "[100 132 200 132 100 100 200 100]", "[1 1 0]", 0xFFFFFF00},
      {"grey", "[100 132 200 132 100 100 200 100]", "[0.5]", 0xFF808080},
      {"two quadrilaterals, the second drawn", "[0 0 1 0 0 0 1 0 100 132 200 132 100 100 200 100]", "[0 1 1]",
       0xFF00FFFF},
      {"no colour", "[100 132 200 132 100 100 200 100]", "[]", 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    AnnotPage p;
    p.content = "0 g 104 104 12 24 re f";
    p.annots = {"<< /Subtype /Highlight /Rect [-1 -1 -1 -1] /QuadPoints " + c.quads + " /C " + c.colour + " >>"};
    AnnotRender r(*this, p);
    EXPECT_TRUE(r.InkAt(110, 116)) << c.what;
    EXPECT_TRUE(Near(r.ColourAt(160, 116), c.onPaper, 2)) << c.what << ": " << std::hex << r.ColourAt(160, 116);
    EXPECT_TRUE(Near(r.ColourAt(160, 140), 0xFFFFFFFF, 2)) << c.what;
  }
}

TEST_F(Annotations, ShapeColoursAndStateStayWithTheirAnnotation) {
  // A grey-filled red square, then a field value: the value keeps its own black, and the shape's
  // colours do not leak into it.
  AnnotPage p;
  p.annots = {"<< /Subtype /Square /Rect [20 100 120 160] /C [1 0 0] /IC [0.5] /BS << /W 4 >> >>",
              "<< /Subtype /Widget /FT /Tx /Rect [20 40 180 60] /V (Hello) /DA (/Helv 12 Tf) >>"};
  AnnotRender r(*this, p);
  EXPECT_TRUE(Near(r.ColourAt(70, 130), 0xFF808080, 2));
  EXPECT_TRUE(Near(r.ColourAt(21, 130), 0xFFFF0000, 2));
  TRectF ink;
  EXPECT_TRUE(r.InkBounds(0, 30, 300, 70, ink));
}

TEST_F(Annotations, WidgetFrameComesFromItsAppearanceCharacteristics) {
  // Background and border from MK under the field value; a widget without MK draws no frame.
  AnnotPage p;
  p.annots = {"<< /Subtype /Widget /FT /Tx /Rect [20 100 180 130] /MK << /BG [0 0 1] /BC [1 0 0] >> "
              "/BS << /W 2 >> /V (Hi) /DA (/Helv 12 Tf 0 g) >>",
              "<< /Subtype /Widget /FT /Tx /Rect [20 200 180 230] /V () /DA (/Helv 12 Tf 0 g) >>",
              "<< /Subtype /Widget /FT /Tx /Rect [20 300 180 330] /MK << /BC [0] >> /BS << /W 1 /S /D >> /V () >>"};
  AnnotRender r(*this, p);
  EXPECT_TRUE(Near(r.ColourAt(150, 115), 0xFF0000FF, 2));
  EXPECT_TRUE(Near(r.ColourAt(21, 103), 0xFFFF0000, 2));
  EXPECT_TRUE(Near(r.ColourAt(150, 129), 0xFFFF0000, 2));
  EXPECT_TRUE(Near(r.ColourAt(150, 215), 0xFFFFFFFF, 2));
  EXPECT_TRUE(Near(r.ColourAt(20.5, 215), 0xFFFFFFFF, 2));
  // A dashed border leaves gaps along its edge.
  int inked = 0;
  for (int x = 30; x < 170; ++x) inked += r.InkAt(x + 0.5, 300.5);
  EXPECT_GT(inked, 30);
  EXPECT_LT(inked, 110);
}

TEST_F(Annotations, NoRotateKeepsTheAppearanceUpright) {
  // A bar along the bottom of a 40 x 40 appearance on a page turned by 90 degrees: turned with
  // the page it stands upright on screen; with NoRotate it lies flat, turned about the rect's
  // upper-left corner (device x = user y, device y = user x on this page).
  struct Case {
    int flags;
    int x0, y0, x1, y1;  // the bar's device pixels
  } cases[] = {{0, 100, 100, 104, 140}, {16, 140, 136, 180, 140}};
  for (const Case& c : cases) {
    AnnotPage p;
    p.pageExtra = "/Rotate 90";
    p.annots = {SquareAnnot("[100 100 140 140]", "/F " + std::to_string(c.flags))};
    p.streams[70] = {"/BBox [0 0 40 40]", "0 g 0 0 40 4 re f"};
    AnnotRender r(*this, p);
    EXPECT_TRUE(r.InkAtPixel((c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2)) << c.flags;
    EXPECT_TRUE(r.InkAtPixel(c.x0 + 1, c.y0 + 1)) << c.flags;
    EXPECT_TRUE(r.InkAtPixel(c.x1 - 1, c.y1 - 1)) << c.flags;
    EXPECT_FALSE(r.InkAtPixel(c.x1 + 2, c.y1 + 2)) << c.flags;
    // The other's bar stays blank.
    const Case& o = cases[c.flags ? 0 : 1];
    EXPECT_FALSE(r.InkAtPixel((o.x0 + o.x1) / 2, (o.y0 + o.y1) / 2)) << c.flags;
  }
  // Upright pages are untouched.
  EXPECT_EQ(NoRotatePlacement(TRectF{100, 140, 140, 100}, 0), IdentityMatrix);
  EXPECT_EQ(NoRotatePlacement(TRectF{100, 140, 140, 100}, 360), IdentityMatrix);
}

TEST_F(Annotations, TextStringsAndFreeTextAreDrawnInTheGenericFont) {
  // A UTF-16 value reads as the same characters as its one-byte form.
  TRectF plain, wide;
  for (const char* v : {"(Hello)", "<FEFF00480065006C006C006F>"}) {
    AnnotPage p;
    p.annots = {std::string("<< /Subtype /Widget /FT /Tx /Rect [20 40 180 60] /DA (/Helv 12 Tf 0 g) /V ") + v + " >>"};
    AnnotRender r(*this, p);
    ASSERT_TRUE(r.InkBounds(0, 30, 300, 70, v[0] == '(' ? plain : wide)) << v;
  }
  EXPECT_NEAR(wide.Left, plain.Left, 0.5);
  EXPECT_NEAR(wide.Right, plain.Right, 0.5);
  // Free text: a frame of its border width in the text's colour (one point by default), its
  // Contents from the upper-left corner inside it, one line below another, cut to the rect.
  AnnotPage p;
  p.annots = {"<< /Subtype /FreeText /Rect [100 100 200 200] /DA (/Helv 10 Tf 0 g) /Contents (Top line\\rNext line) >>",
              "<< /Subtype /FreeText /Rect [100 300 130 320] /Border [0 0 0] /DA (/Helv 10 Tf 0 g) "
              "/Contents (A line far too long) >>"};
  AnnotRender r(*this, p);
  TRectF first, second, cut;
  EXPECT_TRUE(r.InkAt(150, 100.5));
  EXPECT_TRUE(r.InkAt(199.5, 150));
  EXPECT_FALSE(r.InkAt(150, 101.5));
  ASSERT_TRUE(r.InkBounds(101, 188, 199, 199, first));
  ASSERT_TRUE(r.InkBounds(101, 170, 199, 188, second));
  EXPECT_NEAR(first.Left, 101.5, 1.5);
  EXPECT_NEAR(first.Top, 198.4, 1.5);
  EXPECT_NEAR(second.Left, 101.5, 1.5);
  ASSERT_TRUE(r.InkBounds(90, 290, 210, 330, cut));
  EXPECT_LE(cut.Right, 130);
  EXPECT_FALSE(r.InkAt(115, 300.5));
}

}  // namespace
