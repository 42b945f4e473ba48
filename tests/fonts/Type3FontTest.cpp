// Type 3 fonts: glyph procedures drawn through the interpreter, their boxes, colours, text
// rendering modes, advances and the faults of malformed fonts.
#include <gtest/gtest.h>

#include <cmath>

#include "fonts/uFont.h"
#include "fonts/uFontType3.h"
#include "images/uImageParser.h"
#include "platform/gdiplus/Bitmap.h"
#include "render/RasterizerFixture.h"
#include "support/MessageCapture.h"

namespace {

using namespace vx;
using vxtest::PageSetup;

// A square glyph "sq" on code 65 ("A") filling its d1 box of 750 x 750 units out of 1000.
constexpr const char* kSquare = "1000 0 0 0 750 750 d1 0 0 750 750 re f";

struct FontSpec {
  std::string matrix = "[0.001 0 0 0.001 0 0]";
  std::string bbox = "[0 0 750 750]";
  std::string extra;  // more font entries, such as "/Resources << ... >>"
  std::vector<std::string> procs = {kSquare};  // glyphs g0, g1, ... on codes 65, 66, ...
  std::string charProcsOverride;  // replaces the /CharProcs dictionary when set
};

// A 200 x 100 page whose resources name the Type 3 font /T3 (object 50, procedures from 60).
PageSetup Type3Page(const FontSpec& f, std::string content) {
  PageSetup s;
  s.mediaBox = "[0 0 200 100]";
  s.resources = "<< /Font << /T3 50 0 R >> >>";
  std::string procs = "<<", diffs = "[65", widths = "[";
  for (size_t i = 0; i < f.procs.size(); ++i) {
    const std::string name = "g" + std::to_string(i);
    procs += " /" + name + " " + std::to_string(60 + i) + " 0 R";
    diffs += " /" + name;
    widths += " 1000";
    s.streams[int(60 + i)] = {"", f.procs[i]};
  }
  procs += " >>";
  if (!f.charProcsOverride.empty()) procs = f.charProcsOverride;
  s.objects[50] = "<< /Type /Font /Subtype /Type3 /FontMatrix " + f.matrix + " /FontBBox " + f.bbox +
                  " /CharProcs " + procs + " /Encoding << /Type /Encoding /Differences " + diffs +
                  "] >> /FirstChar 65 /LastChar " + std::to_string(64 + f.procs.size()) + " /Widths " + widths +
                  "] " + f.extra + " >>";
  s.contents = {std::move(content)};
  return s;
}

class Type3Rendering : public vxtest::RasterizerTest {
 protected:
  // Renders the page at Dpi with a font cache of the test's own.
  std::unique_ptr<gdip::Bitmap> Draw(const PageSetup& setup, float dpi = 72) {
    doc_ = vxtest::MakePageDocument(setup);
    fonts_ = std::make_unique<TFonts>(doc_.get());
    const int32_t w = int32_t(200 * dpi / 72), h = int32_t(100 * dpi / 72);
    auto bitmap = std::make_unique<gdip::Bitmap>(w, h, gdip::PixelFormat32bppPARGB);
    TPostScriptRasterizer r(doc_.get(), TRasterizerMode::rmRendering);
    r.FDPI = dpi;
    r.FFonts = fonts_.get();
    r.FGPFlateImage = bitmap.get();
    r.FDestination = TRasterizerDestLog::rdlGpFlateImage;
    r.FDestinationDevice = TRasterizerDestDev::rddForScreen;
    r.ProcessCurrentPage(1, false);
    return bitmap;
  }
  // The Type 3 renderer of the first font loaded.
  TFontType3Rasterizer* Font() const {
    if (!fonts_ || fonts_->GetFontCount() == 0) return nullptr;
    return dynamic_cast<TFontType3Rasterizer*>(fonts_->GetFont(0)->FRasterizer.get());
  }
  // Pixel (x, y) in page units from the top-left corner at 72 dpi.
  static gdip::Color At(gdip::Bitmap& b, int x, int y) {
    gdip::Color c;
    b.GetPixel(x, y, &c);
    return c;
  }
  static int Grey(gdip::Bitmap& b, int x, int y) {
    const gdip::Color c = At(b, x, y);
    // Unpainted pixels are transparent: count them as white paper.
    return 255 - c.GetA() + (c.GetR() + c.GetG() + c.GetB()) / 3 * c.GetA() / 255;
  }
  std::unique_ptr<TPDFDocument> doc_;
  std::unique_ptr<TFonts> fonts_;
};

// Text size 80: the square covers 60 x 60 units from the glyph origin.
TEST_F(Type3Rendering, GlyphsAdvanceByFontMatrixWidthAndSize) {
  struct Case {
    const char* content;
    int inkX;       // a pixel the second square covers (row 60)
    int paperX;     // a pixel no square covers
  } cases[] = {
      {"BT /T3 80 Tf 10 10 Td (AA) Tj ET", 120, 80},            // width 1000 x 0.001 x 80 = 80
      {"BT /T3 80 Tf 10 10 Td (A) Tj (A) Tj ET", 120, 80},      // strings join up
      {"BT /T3 80 Tf 50 Tz 10 10 Td (AA) Tj ET", 60, 85},       // half width: second at 50..80
      {"BT /T3 80 Tf 10 10 Td [(A) -250 (A)] TJ ET", 150, 85},  // 20 units further
      {"BT /T3 80 Tf 10 10 Td (A A) Tj ET", 120, 80},           // a code without a width: none
  };
  for (const Case& c : cases) {
    auto b = Draw(Type3Page({}, c.content));
    EXPECT_LT(Grey(*b, 30, 60), 60) << c.content;
    EXPECT_LT(Grey(*b, c.inkX, 60), 60) << c.content;
    EXPECT_GT(Grey(*b, c.paperX, 60), 200) << c.content;
  }
}

TEST_F(Type3Rendering, AGlyphIsRecordedOncePerSizeAndDrawnEveryUse) {
  auto b = Draw(Type3Page({}, "BT /T3 20 Tf 10 10 Td (AAAAAAAA) Tj 0 40 Td (AAAAAAAA) Tj ET"));
  ASSERT_NE(Font(), nullptr);
  EXPECT_EQ(Font()->FGlyphCache.size(), 1u);
  EXPECT_LT(Grey(*b, 10 + 7 * 20 + 5, 100 - 15), 60);  // the last glyph of the first line
  EXPECT_LT(Grey(*b, 10 + 5, 100 - 55), 60);           // the first of the second
}

TEST_F(Type3Rendering, BoxesFarLargerThanTheirInkKeepOnlyTheInk) {
  // A 20000-unit box around a 750-unit square: at size 20, a raster of the square's 15 pixels a
  // side (and a pixel of phase), recorded once per phase and drawn at every use.
  FontSpec f;
  f.bbox = "[-10000 -10000 10000 10000]";
  f.procs = {"1000 0 -10000 -10000 10000 10000 d1 0 0 750 750 re f"};
  auto b = Draw(Type3Page(f, "BT /T3 20 Tf 10 10 Td (AAAA) Tj 0.25 40 Td (AAAA) Tj ET"));
  ASSERT_NE(Font(), nullptr);
  EXPECT_LE(Font()->FGlyphCache.size(), 2u);
  for (const auto& [key, raster] : Font()->FGlyphCache) {
    ASSERT_NE(raster.Bitmap, nullptr);
    EXPECT_LE(raster.Bitmap->GetWidth(), 17u);
    EXPECT_LE(raster.Bitmap->GetHeight(), 17u);
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_LT(Grey(*b, 10 + 20 * i + 7, 100 - 17), 60) << i;  // the middle of each square
    EXPECT_GT(Grey(*b, 10 + 20 * i + 17, 100 - 17), 200) << i;  // the gap after it
    EXPECT_LT(Grey(*b, 10 + 20 * i + 7, 100 - 57), 60) << i;
  }
  EXPECT_GT(Grey(*b, 7, 100 - 17), 200);
}

TEST_F(Type3Rendering, GlyphSurfaceFollowsTheDeviceResolution) {
  // Glyph space in text units: a box of 0..1 must not become a 1-pixel image.
  FontSpec f;
  f.matrix = "[1 0 0 1 0 0]";
  f.bbox = "[0 0 1 1]";
  f.procs = {"1 0 0 0 1 1 d1 0 0 0.5 1 re f"};
  auto b = Draw(Type3Page(f, "BT /T3 80 Tf 10 10 Td (A) Tj ET"), 144);
  // Left half inked, right half paper, at twice the resolution.
  EXPECT_LT(Grey(*b, 2 * 30, 2 * 50), 60);
  EXPECT_GT(Grey(*b, 2 * 70, 2 * 50), 200);
  EXPECT_LT(Grey(*b, 2 * 49 - 2, 2 * 50), 60);
  EXPECT_GT(Grey(*b, 2 * 51 + 2, 2 * 50), 200);
}

TEST_F(Type3Rendering, ThinStrokesPaintTheirCoverage) {
  // A vertical stroke through the middle of pixel 40: 0.32 pixels wide, a hundredth of a pixel,
  // and of no width. The glyph is a raster at size 80, and too large for one at size 400.
  struct Case {
    float size;
    float width;  // in glyph units
    int minGrey, maxGrey;
  } cases[] = {
      {80, 4, 140, 210},    // about a third of the pixel
      {400, 0.8f, 140, 210},
      {80, 0.125f, 170, 235},  // widened to a quarter pixel
      {80, 0, 170, 235},
  };
  for (const Case& c : cases) {
    // The origin on a whole pixel (large glyphs are placed on whole pixels), the stroke near the
    // glyph's middle.
    const float x = std::floor(40.5f - 0.375f * c.size);
    const std::string strokeX = std::to_string((40.5f - x) / c.size * 1000);
    FontSpec f;
    f.procs = {"1000 0 0 0 750 750 d1 " + std::to_string(c.width) + " w " + strokeX + " 0 m " + strokeX + " 750 l S"};
    auto b = Draw(Type3Page(f, "BT /T3 " + std::to_string(c.size) + " Tf " + std::to_string(x) + " 5 Td (A) Tj ET"));
    const int grey = Grey(*b, 40, 90);
    EXPECT_GE(grey, c.minGrey) << c.size << " " << c.width;
    EXPECT_LE(grey, c.maxGrey) << c.size << " " << c.width;
    EXPECT_GT(Grey(*b, 39, 90), 240) << c.size << " " << c.width;
    EXPECT_GT(Grey(*b, 41, 90), 240) << c.size << " " << c.width;
  }
  // The same stroke on the page is the one-pixel line.
  auto page = Draw(Type3Page({}, "0.32 w 40.5 0 m 40.5 100 l S"));
  EXPECT_LT(Grey(*page, 40, 90), 60);
}

TEST_F(Type3Rendering, UncolouredGlyphsTakeTheFillColour) {
  auto b = Draw(Type3Page({}, "1 0 0 rg BT /T3 80 Tf 10 10 Td (A) Tj ET 0 0 1 rg BT /T3 80 Tf 100 10 Td (A) Tj ET"));
  const gdip::Color red = At(*b, 30, 60), blue = At(*b, 130, 60);
  EXPECT_GT(red.GetR(), 200);
  EXPECT_LT(red.GetG(), 60);
  EXPECT_LT(red.GetB(), 60);
  EXPECT_GT(blue.GetB(), 200);
  EXPECT_LT(blue.GetR(), 60);
  // Strokes of an uncoloured glyph are painted in the fill colour too, and its own colours do not count.
  FontSpec stroked;
  stroked.procs = {"1000 0 0 0 750 750 d1 1 1 1 rg 1 1 1 RG 150 w 75 75 600 600 re S"};
  auto s = Draw(Type3Page(stroked, "1 0 0 RG 0 0 1 rg BT /T3 80 Tf 10 10 Td (A) Tj ET"));
  const gdip::Color edge = At(*s, 16, 60);
  EXPECT_GT(edge.GetB(), 200);
  EXPECT_LT(edge.GetR(), 60);
}

TEST_F(Type3Rendering, ColouredGlyphsKeepTheirOwnColour) {
  FontSpec f;
  f.procs = {"1000 0 d0 0 1 0 rg 0 0 750 750 re f"};
  auto b = Draw(Type3Page(f, "1 0 0 rg BT /T3 80 Tf 10 10 Td (A) Tj ET 0 0 5 5 re f"));
  const gdip::Color glyph = At(*b, 30, 60), after = At(*b, 2, 97);
  EXPECT_GT(glyph.GetG(), 200);
  EXPECT_LT(glyph.GetR(), 60);
  EXPECT_GT(after.GetR(), 200);  // the glyph's colour stays inside the glyph
}

TEST_F(Type3Rendering, TextRenderingModesDecidePainting) {
  auto invisible = Draw(Type3Page({}, "BT 3 Tr /T3 80 Tf 10 10 Td (A) Tj ET"));
  EXPECT_GT(Grey(*invisible, 30, 60), 200);
  // Clip only, then a fill over the page: the glyph's square shows, nothing else.
  auto clip = Draw(Type3Page({}, "BT 7 Tr /T3 80 Tf 10 10 Td (A) Tj ET 0 0 200 100 re f"));
  EXPECT_LT(Grey(*clip, 30, 60), 60);
  EXPECT_GT(Grey(*clip, 80, 60), 200);
  EXPECT_GT(Grey(*clip, 30, 10), 200);
  // Fill and clip: painted once, then the clip holds.
  auto fillClip = Draw(Type3Page({}, "BT 4 Tr /T3 80 Tf 10 10 Td (A) Tj ET 1 0 0 rg 0 0 200 100 re f"));
  EXPECT_GT(At(*fillClip, 30, 60).GetR(), 200);
  EXPECT_GT(Grey(*fillClip, 80, 60), 200);
}

TEST_F(Type3Rendering, ResourcesOfTheFontComeFirst) {
  // The form exists only in the font's resources; the page has none of that name.
  FontSpec f;
  f.procs = {"1000 0 0 0 750 750 d1 /Sq Do"};
  f.extra = "/Resources << /XObject << /Sq 70 0 R >> >>";
  PageSetup s = Type3Page(f, "BT /T3 80 Tf 10 10 Td (A) Tj ET");
  s.streams[70] = {"/Type /XObject /Subtype /Form /BBox [0 0 750 750]", "0 0 750 750 re f"};
  auto b = Draw(s);
  EXPECT_LT(Grey(*b, 30, 60), 60);
  // Without resources of its own the glyph finds the page's.
  FontSpec g;
  g.procs = f.procs;
  PageSetup p = Type3Page(g, "BT /T3 80 Tf 10 10 Td (A) Tj ET");
  p.resources = "<< /Font << /T3 50 0 R >> /XObject << /Sq 70 0 R >> >>";
  p.streams[70] = s.streams[70];
  auto c = Draw(p);
  EXPECT_LT(Grey(*c, 30, 60), 60);
}

TEST_F(Type3Rendering, SoftMasksAndBlendModesWorkInsideGlyphs) {
  // The glyph sets a luminosity mask, white over the left half of its square, then fills the
  // square: only the left half is painted, on a raster (size 80), on a raster taller than the
  // page (size 160, rows -30 to 90), and drawn on the page (size 2000, its left half from
  // x = -700 to 50).
  FontSpec f;
  f.procs = {"1000 0 0 0 750 750 d1 /M gs 0 0 750 750 re f"};
  f.extra = "/Resources << /ExtGState << /M 71 0 R >> >>";
  struct Case {
    const char* content;
    int y, inkX, paperX;
  } cases[] = {
      {"1 0 0 rg BT /T3 80 Tf 10 10 Td (A) Tj ET", 60, 20, 60},
      {"1 0 0 rg BT /T3 160 Tf 10 10 Td (A) Tj ET", 80, 20, 100},
      {"1 0 0 rg BT /T3 2000 Tf -700 10 Td (A) Tj ET", 60, 20, 100},
  };
  for (const Case& c : cases) {
    PageSetup s = Type3Page(f, c.content);
    s.objects[71] = "<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G 70 0 R >> >>";
    s.streams[70] = {"/Type /XObject /Subtype /Form /BBox [0 0 750 750] /Group << /S /Transparency /CS /DeviceRGB >>",
                     "1 g 0 0 375 750 re f"};
    auto b = Draw(s);
    EXPECT_GT(At(*b, c.inkX, c.y).GetR(), 200) << c.content;
    EXPECT_LT(At(*b, c.inkX, c.y).GetG(), 60) << c.content;
    EXPECT_GT(Grey(*b, c.paperX, c.y), 240) << c.content;
  }
  // A blend mode inside a glyph blends with what the glyph painted before: red multiplied over
  // its blue square is black, whatever lies on the page.
  FontSpec blend;
  blend.procs = {"1000 0 d0 0 0 1 rg 0 0 750 750 re f /B gs 1 0 0 rg 0 0 375 750 re f"};
  blend.extra = "/Resources << /ExtGState << /B << /BM /Multiply >> >> >>";
  auto m = Draw(Type3Page(blend, "0 1 0 rg 0 0 200 100 re f BT /T3 80 Tf 10 10 Td (A) Tj ET"));
  EXPECT_LT(Grey(*m, 20, 60), 40);
  EXPECT_GT(At(*m, 60, 60).GetB(), 200);
  EXPECT_LT(At(*m, 60, 60).GetG(), 60);
  // The same in a knockout group of 30 x 30 pixels, smaller than the glyph's raster: the group's
  // backdrop is not the glyph's.
  PageSetup ko = Type3Page(blend, "0 1 0 rg 0 0 200 100 re f /KO Do");
  ko.resources = "<< /Font << /T3 50 0 R >> /XObject << /KO 70 0 R >> >>";
  ko.streams[70] = {"/Type /XObject /Subtype /Form /BBox [0 0 30 30] /Group << /S /Transparency /K true >> "
                    "/Resources << /Font << /T3 50 0 R >> >>",
                    "BT /T3 80 Tf 10 10 Td (A) Tj ET"};
  auto k = Draw(ko);
  EXPECT_LT(Grey(*k, 20, 80), 40);
  EXPECT_GT(At(*k, 20, 60).GetG(), 200);  // outside the group's box
}

TEST_F(Type3Rendering, ImageMaskGlyphsPaintTheFillColour) {
  InstallImageDecoding();
  // A 2 x 2 mask, left column painted (0 bits paint: rows of 0x7F), scaled over the glyph box.
  FontSpec f;
  f.procs = {"1000 0 0 0 750 750 d1 750 0 0 750 0 0 cm BI /IM true /W 2 /H 2 /BPC 1 ID \x7f\x7f EI"};
  auto b = Draw(Type3Page(f, "0 0 1 rg BT /T3 80 Tf 10 10 Td (A) Tj ET"));
  EXPECT_GT(At(*b, 20, 60).GetB(), 200);
  EXPECT_LT(At(*b, 20, 60).GetR(), 60);
  EXPECT_GT(Grey(*b, 60, 60), 200);
}

TEST_F(Type3Rendering, BoxesAreNormalisedAndEmptyBoxesDrawNothing) {
  struct Case {
    const char* bbox;
    const char* proc;
    bool ink;
  } cases[] = {
      // d0 with the font box below the baseline: the surface spans 1000 x 1000 from (0, -200).
      {"[0 -200 1000 800]", "1000 0 d0 0 -200 1000 1000 re f", true},
      {"[0 0 750 750]", "1000 0 750 750 0 0 d1 0 0 750 750 re f", true},  // reversed d1 box
      {"[750 750 0 0]", "1000 0 d0 0 0 750 750 re f", true},              // reversed font box
      {"[0 0 0 0]", "1000 0 d0 0 0 750 750 re f", false},                 // no box at all
      {"[0 0 0 0]", "1000 0 0 0 0 0 d1 0 0 750 750 re f", false},
  };
  for (const Case& c : cases) {
    FontSpec f;
    f.bbox = c.bbox;
    f.procs = {c.proc};
    auto b = Draw(Type3Page(f, "BT /T3 80 Tf 10 30 Td (A) Tj ET"));
    EXPECT_EQ(Grey(*b, 30, 50) < 60, c.ink) << c.bbox << " " << c.proc;
  }
  // The part below the baseline (y 30 - 16 in page space) is drawn too.
  FontSpec below;
  below.bbox = "[0 -200 1000 800]";
  below.procs = {"1000 0 d0 0 -200 1000 1000 re f"};
  auto b = Draw(Type3Page(below, "BT /T3 80 Tf 10 30 Td (A) Tj ET"));
  EXPECT_LT(Grey(*b, 40, 100 - 20), 60);
  EXPECT_GT(Grey(*b, 40, 100 - 10), 200);
}

TEST_F(Type3Rendering, MalformedFontsAndProceduresAreReported) {
  vxtest::MessageCapture messages;
  // Without d0 or d1 the procedure is reported, and drawn in the font's box as an uncoloured
  // glyph: in the fill colour, whatever colours it sets.
  FontSpec noD;
  noD.procs = {"0 1 0 rg 0 0 750 750 re f 0 0 1000 1000 re f"};
  auto b = Draw(Type3Page(noD, "1 0 0 rg BT /T3 80 Tf 10 10 Td (A) Tj ET"));
  EXPECT_TRUE(messages.Contains("Unabled to parse TYPE3 Glyph: g0"));
  EXPECT_GT(At(*b, 30, 60).GetR(), 200);
  EXPECT_LT(At(*b, 30, 60).GetG(), 60);
  EXPECT_GT(Grey(*b, 10 + 60 + 5, 60), 200);  // outside the font's box

  // A procedure given as a direct stream is no procedure.
  messages.Clear();
  FontSpec direct;
  direct.charProcsOverride = "<< /g0 << /Length 38 >> stream\n1000 0 0 0 750 750 d1 0 0 750 750 re f\nendstream >>";
  b = Draw(Type3Page(direct, "BT /T3 80 Tf 10 10 Td (A) Tj ET"));
  EXPECT_GT(Grey(*b, 30, 60), 200);

  // Without a font matrix glyph space is text space, for the glyphs and for their widths: the
  // glyph of width -0.5 at size 80 moves back 40 units.
  FontSpec none;
  none.matrix = "null";
  none.bbox = "[0 0 0.75 0.75]";
  none.procs = {"-0.5 0 0 0 0.75 0.75 d1 0 0 0.75 0.75 re f"};
  PageSetup noMatrix = Type3Page(none, "BT /T3 80 Tf 100 10 Td (AA) Tj ET");
  noMatrix.objects[50].replace(noMatrix.objects[50].find("/Widths [ 1000]"), 15, "/Widths [-0.5]");
  b = Draw(noMatrix);
  EXPECT_LT(Grey(*b, 110, 60), 60);  // the first at 100..160
  EXPECT_LT(Grey(*b, 65, 60), 60);   // the second at 60..120
  EXPECT_GT(Grey(*b, 50, 60), 200);

  // A font matrix without a horizontal part: no advance, no division by zero.
  FontSpec flat;
  flat.matrix = "[0 0 0 0.001 0 0]";
  b = Draw(Type3Page(flat, "BT /T3 80 Tf 10 10 Td [(A) 500 (A)] TJ ET"));
  EXPECT_GT(Grey(*b, 150, 60), 200);
}

TEST_F(Type3Rendering, GlyphsShowingTheirOwnFontTerminate) {
  vxtest::MessageCapture messages;
  // The glyph shows itself through the font's own resources, then fills its box.
  FontSpec self;
  self.procs = {"1000 0 0 0 750 750 d1 BT /T3 500 Tf (A) Tj ET 0 0 750 750 re f"};
  self.extra = "/Resources << /Font << /T3 50 0 R >> >>";
  auto b = Draw(Type3Page(self, "BT /T3 80 Tf 10 10 Td (A) Tj ET"));
  EXPECT_LT(Grey(*b, 30, 60), 60);
  EXPECT_TRUE(messages.Contains("inside its own procedure"));

  // A chain of ten glyphs, each showing the next one inside itself, ends at the nesting limit.
  messages.Clear();
  FontSpec chain;
  chain.procs.clear();
  for (int i = 0; i < 10; ++i) {
    const char next = char('A' + i + 1);
    chain.procs.push_back("1000 0 0 0 750 750 d1 0 0 750 750 re f BT /T3 900 Tf (" + std::string(1, next) + ") Tj ET");
  }
  chain.extra = "/Resources << /Font << /T3 50 0 R >> >>";
  b = Draw(Type3Page(chain, "BT /T3 80 Tf 10 10 Td (A) Tj ET"));
  EXPECT_LT(Grey(*b, 30, 60), 60);
  EXPECT_TRUE(messages.Contains("Type 3 glyphs nested too deeply"));
}

TEST_F(Type3Rendering, ImageMaskGlyphsCoverTheWholePixelsTheyTouch) {
  InstallImageDecoding();
  // A painted 2 x 2 mask from 0.3 to 6.3 device pixels after the glyph origin (size 10, 72 dpi):
  // on an oversampled raster too, it covers pixels 10 to 16 whole, as an image on the page does.
  FontSpec f;
  f.procs = {"1000 0 0 0 750 750 d1 600 0 0 600 30 0 cm BI /IM true /W 2 /H 2 /BPC 1 ID " + std::string(2, '\0') + " EI"};
  auto b = Draw(Type3Page(f, "BT /T3 10 Tf 10 50 Td (A) Tj ET"));
  for (int x = 10; x <= 16; ++x) EXPECT_LT(Grey(*b, x, 47), 30) << x;
  EXPECT_GT(Grey(*b, 9, 47), 240);
  EXPECT_GT(Grey(*b, 17, 47), 240);
}

TEST_F(Type3Rendering, LargeGlyphsArePlacedOnWholePixels) {
  // At 60 pixels a glyph's origin goes to the nearest whole pixel: one raster serves every
  // position, and the square's edges stay sharp.
  auto b = Draw(Type3Page({}, "BT /T3 60 Tf 10.4 30 Td (A) Tj 60.3 0 Td (A) Tj 59.9 0 Td (A) Tj ET"));
  ASSERT_NE(Font(), nullptr);
  EXPECT_EQ(Font()->FGlyphCache.size(), 1u);
  EXPECT_LT(Grey(*b, 10, 50), 30);
  EXPECT_GT(Grey(*b, 9, 50), 240);
  EXPECT_GT(Grey(*b, 55, 50), 240);
  // Small text keeps quarter-pixel positions.
  auto small = Draw(Type3Page({}, "BT /T3 10 Tf 10 30 Td (A) Tj 20 0 Td (A) Tj 20.25 0 Td (A) Tj ET"));
  EXPECT_EQ(Font()->FGlyphCache.size(), 2u);
}

TEST_F(Type3Rendering, GlyphOriginsStepDownInWholePixelsFromEightPixels) {
  InstallImageDecoding();
  // The square (or a painted 2 x 2 mask over it) shown with its origin 0.3 pixels below row 50's
  // top: down, whole pixels from text of 8 pixels, halves from 4, quarters below; across,
  // quarters up to 24 pixels. Row 50 holds the share of ink the origin's step leaves in it.
  const std::string mask = "1000 0 0 0 750 750 d1 750 0 0 750 0 0 cm BI /IM true /W 2 /H 2 /BPC 1 ID " +
                           std::string(2, '\0') + " EI";
  struct Case {
    std::string proc;
    float size;
    int minGrey, maxGrey;  // of pixel (10, 50)
  } cases[] = {
      {kSquare, 20, 240, 255},  // origin at 50: row 50 is paper
      {mask, 20, 240, 255},     // the mask does not reach row 50 either
      {kSquare, 6, 90, 165},    // origin at 50.5
      {kSquare, 2, 165, 225},   // origin at 50.25
  };
  for (const Case& c : cases) {
    FontSpec f;
    f.procs = {c.proc};
    auto b = Draw(Type3Page(f, "BT /T3 " + std::to_string(c.size) + " Tf 10 49.7 Td (A) Tj ET"));
    const int grey = Grey(*b, 10, 50);
    EXPECT_GE(grey, c.minGrey) << c.size << " " << c.proc;
    EXPECT_LE(grey, c.maxGrey) << c.size << " " << c.proc;
    EXPECT_LT(Grey(*b, 10, 49), 80) << c.size << " " << c.proc;
  }
  // Across, size 20 keeps its quarter: x = 10.3 starts the ink a quarter into pixel 10.
  auto across = Draw(Type3Page({}, "BT /T3 20 Tf 10.3 49.7 Td (A) Tj ET"));
  EXPECT_GE(Grey(*across, 10, 45), 40);
  EXPECT_LE(Grey(*across, 10, 45), 110);
}

TEST_F(Type3Rendering, PatternsFillUncolouredGlyphs) {
  InstallImageDecoding();
  // A shading pattern of one colour fills the glyph's square, or the painted part of its mask,
  // where the glyph has ink.
  const std::string shading =
      "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 0] "
      "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0.5 1] /C1 [0 0.5 1] /N 1 >> /Extend [true true] >> >>";
  for (const std::string proc :
       {std::string(kSquare),
        std::string("1000 0 0 0 750 750 d1 750 0 0 750 0 0 cm BI /IM true /W 2 /H 2 /BPC 1 ID \x7f\x7f EI")}) {
    PageSetup s = Type3Page(FontSpec{.procs = {proc}}, "/Pattern cs /P scn BT /T3 80 Tf 10 10 Td (A) Tj ET");
    s.resources = "<< /Font << /T3 50 0 R >> /Pattern << /P 70 0 R >> >>";
    s.objects[70] = shading;
    auto b = Draw(s);
    const gdip::Color in = At(*b, 20, 60);
    EXPECT_GT(in.GetB(), 200) << proc;
    EXPECT_NEAR(in.GetG(), 128, 30) << proc;
    EXPECT_LT(in.GetR(), 60) << proc;
    EXPECT_GT(Grey(*b, 80, 60), 240) << proc;  // outside the glyph
  }
}

TEST_F(Type3Rendering, ColouredGlyphsFindPatternsInTheFontsResources) {
  // The glyph fills its square with a tiling pattern named only in the font's resources.
  FontSpec f;
  f.procs = {"1000 0 d0 /Pattern cs /P scn 0 0 750 750 re f"};
  f.extra = "/Resources << /Pattern << /P 70 0 R >> >>";
  PageSetup s = Type3Page(f, "BT /T3 80 Tf 10 10 Td (A) Tj ET");
  s.streams[70] = {"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10",
                   "0 0 1 rg 0 0 10 10 re f"};
  auto b = Draw(s);
  const gdip::Color in = At(*b, 30, 60);
  EXPECT_GT(in.GetB(), 200);
  EXPECT_LT(in.GetR(), 60);
  // The same glyph shown inside a glyph of another font.
  FontSpec outer;
  outer.procs = {"1000 0 d0 BT /In 1000 Tf (A) Tj ET"};
  outer.extra = "/Resources << /Font << /In 51 0 R >> >>";
  PageSetup n = Type3Page(outer, "BT /T3 80 Tf 10 10 Td (A) Tj ET");
  n.objects[51] = "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 750 750] "
                  "/CharProcs << /sq 52 0 R >> /Encoding << /Differences [65 /sq] >> /FirstChar 65 /LastChar 65 "
                  "/Widths [1000] /Resources << /Pattern << /P 70 0 R >> >> >>";
  n.streams[52] = {"", f.procs[0]};
  n.streams[70] = s.streams[70];
  b = Draw(n);
  const gdip::Color nested = At(*b, 30, 60);
  EXPECT_GT(nested.GetB(), 200);
  EXPECT_LT(nested.GetR(), 60);
}

TEST_F(Type3Rendering, PatternCellsStartFromTheInitialTextState) {
  // A tiling cell shows the square glyph "B"; the pattern is set where text is invisible (Tr 3),
  // on the page and inside a coloured glyph "A". The cell's text is drawn all the same.
  const std::string fill = "/Pattern cs /P scn 0 0 750 750 re f";
  struct Case {
    const char* name;
    std::string glyph, page;
  } cases[] = {
      {"page", "1000 0 d0", "3 Tr /Pattern cs /P scn 0 0 200 100 re f"},
      {"glyph", "1000 0 d0 3 Tr " + fill, "BT /T3 80 Tf 10 10 Td (A) Tj ET"},
  };
  for (const Case& c : cases) {
    FontSpec f;
    f.procs = {c.glyph, kSquare};
    f.extra = "/Resources << /Pattern << /P 70 0 R >> >>";
    PageSetup s = Type3Page(f, c.page);
    s.resources = "<< /Font << /T3 50 0 R >> /Pattern << /P 70 0 R >> >>";
    s.streams[70] = {"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
                     "/Resources << /Font << /T3 50 0 R >> >>",
                     "0 0 1 rg BT /T3 10 Tf (B) Tj ET"};
    auto b = Draw(s);
    // Over the glyph, blue squares cover about half of each cell, paper the rest.
    double red = 0, blue = 0;
    int n = 0;
    for (int y = 40; y < 80; ++y)
      for (int x = 20; x < 60; ++x, ++n) {
        const gdip::Color p = At(*b, x, y);
        red += 255 - p.GetA() + p.GetR();
        blue += 255 - p.GetA() + p.GetB();
      }
    EXPECT_LT(red / n, 180) << c.name;
    EXPECT_GT(blue / n, 230) << c.name;
  }
}

TEST_F(Type3Rendering, TextInsideAGlyphIsNotClippedToItsBox) {
  // The outer glyph's box is 0..750; the inner font's square is shown beyond it, along the line:
  // at 1000 units (x 50 to 80 at size 40, rows 60 to 90), and at 1900 (x 86 to 116).
  struct Case {
    const char* at;
    int inkX;
  } cases[] = {{"1000", 60}, {"1900", 92}};
  for (const Case& c : cases) {
    FontSpec f;
    f.procs = {"1000 0 0 0 750 750 d1 BT /In 1000 Tf " + std::string(c.at) + " 0 Td (A) Tj ET"};
    f.extra = "/Resources << /Font << /In 51 0 R >> >>";
    PageSetup s = Type3Page(f, "BT /T3 40 Tf 10 10 Td (A) Tj ET");
    s.objects[51] = "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 750 750] "
                    "/CharProcs << /sq 52 0 R >> /Encoding << /Differences [65 /sq] >> /FirstChar 65 /LastChar 65 "
                    "/Widths [1000] >>";
    s.streams[52] = {"", kSquare};
    auto b = Draw(s);
    EXPECT_LT(Grey(*b, c.inkX, 80), 60) << c.at;
    EXPECT_GT(Grey(*b, 30, 80), 240) << c.at;
  }
}

TEST_F(Type3Rendering, BoxOperatorsWithoutOperandsDrawNothing) {
  vxtest::MessageCapture messages;
  struct Case {
    const char* proc;
    bool ink;
  } cases[] = {
      {"d0 0 0 750 750 re f", false},
      {"0 0 750 d1 0 0 750 750 re f", false},
      {"1000 0 d0 0 0 750 750 re f", true},
  };
  for (const Case& c : cases) {
    auto b = Draw(Type3Page(FontSpec{.procs = {c.proc}}, "BT /T3 80 Tf 10 10 Td (A) Tj ET"));
    EXPECT_EQ(Grey(*b, 30, 60) < 60, c.ink) << c.proc;
  }
  EXPECT_TRUE(messages.Contains("without the operands of d0"));
  EXPECT_TRUE(messages.Contains("without the operands of d1"));
}

// The words a Type 3 page gives, each with its text size.
std::vector<std::pair<std::u16string, float>> Type3Words(const PageSetup& s) {
  auto doc = vxtest::MakePageDocument(s);
  TFonts fonts(doc.get());
  TPostScriptRasterizer r(doc.get(), TRasterizerMode::rmTextExtraction);
  r.FFonts = &fonts;
  r.ProcessCurrentPage(1, false);
  std::vector<std::pair<std::u16string, float>> out;
  for (const TTextRecord& w : r.FNativeTextRecord.TakeRecords()) out.emplace_back(w.Word, w.TextSize);
  return out;
}

TEST(Type3Text, GlyphNamesGiveTheText) {
  // Known names give their text, beyond WinAnsi too (uniXXXX, uXXXX[XX], ligature components,
  // suffixes); private names read as their codes (65 and 66).
  struct Case {
    const char* first;
    const char* second;
    const char16_t* text;
  } cases[] = {
      {"A", "B", u"AB"},
      {"square", "triangle", u"AB"},
      {"g0", "B", u"AB"},
      {"eacute", "x1", u"\u00e9B"},
      {"Ycircumflex", "afii57414", u"\u0176\u0626"},
      {"uni2022", "uni00410042", u"\u2022AB"},
      {"u1F600", "uniE022", u"\U0001F600\uE022"},
      {"f_i", "T_h", u"fiTh"},
      {"ffl", "s.sc", u"ffls"},
      {"uni002a", "u12", u"AB"},  // lowercase digits and short forms are no values
      {"uniD800", "A_g0", u"AB"},  // a surrogate, an unknown component
  };
  for (const Case& c : cases) {
    const std::string a = c.first, b = c.second;
    PageSetup s = Type3Page({}, "BT /T3 10 Tf 10 10 Td (AB) Tj ET");
    s.objects[50] = "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 750 750] "
                    "/CharProcs << /" + a + " 60 0 R /" + b + " 60 0 R >> /Encoding << /Differences [65 /" + a +
                    " /" + b + "] >> /FirstChar 65 /LastChar 66 /Widths [1000 1000] >>";
    const auto words = Type3Words(s);
    ASSERT_EQ(words.size(), 1u) << a;
    EXPECT_EQ(words[0].first, c.text) << a;
  }
}

TEST(Type3Text, GlyphSpaceSetsTheTextSizeOfWords) {
  // Glyphs a..d with advance W and the blank with advance B (glyph units). A glyph space far from
  // thousandths of text space gives words the size of its em: the font box's height where that
  // agrees with the advances, else twice the median advance; a seventh of it joins the pieces of
  // a word and blanks split words.
  struct Case {
    const char* name;
    const char* matrix;
    const char* bbox;
    int advance, blank;
    const char* content;
    std::vector<std::u16string> words;
    float size;
  } cases[] = {
      // Thousandths: the size is the text size.
      {"thousandths", "[0.001 0 0 0.001 0 0]", "[0 0 750 750]", 500, 250, "/T3 10 Tf 1 0 0 1 10 30 Tm (ab cd) Tj",
       {u"ab", u"cd"}, 10},
      // Text units: a kern of 0.48 points between "ab" and "cd" lies inside an em of 12 points.
      {"text_units", "[1 0 0 -1 0 0]", "[0 0 1 -1]", 50, 25,
       "/T3 0.12 Tf 1 0 0 -1 10 35 Tm [(ab)4000(cd)] TJ ( ef) Tj", {u"abcd", u"ef"}, 12},
      // Glyph widths of 0.088 em at size 58: the narrow blank (2.7 points) splits the words.
      {"narrow_blank", "[0.0042 0 0 0.0042 0 0]", "[0 0 0 0]", 21, 11, "/T3 58 Tf 1 0 0 1 10 30 Tm (ab cd) Tj",
       {u"ab", u"cd"}, 58 * 0.0042f * 21 * 2},
      // The box (100 units) agrees with the advances (75): an em of 10 points, so a gap of 1.6
      // points parts the strings.
      {"box", "[1 0 0 1 0 0]", "[0 0 100 100]", 75, 75, "/T3 0.1 Tf 1 0 0 1 10 30 Tm [(ab)-16000(cd)] TJ",
       {u"ab", u"cd"}, 10},
  };
  for (const Case& c : cases) {
    // Codes 32 (the blank) to 102 ("f"); 33..96 are unused.
    std::string widths = "[" + std::to_string(c.blank);
    for (int code = 33; code <= 102; ++code) widths += " " + std::to_string(code >= 97 ? c.advance : 0);
    PageSetup s = Type3Page({}, "");
    s.objects[50] = std::string("<< /Type /Font /Subtype /Type3 /FontMatrix ") + c.matrix + " /FontBBox " + c.bbox +
                    " /CharProcs << /a 60 0 R /b 60 0 R /c 60 0 R /d 60 0 R /e 60 0 R /f 60 0 R /space 60 0 R >>"
                    " /Encoding << /Differences [32 /space 97 /a /b /c /d /e /f] >> /FirstChar 32 /LastChar 102"
                    " /Widths " + widths + "] >>";
    s.contents = {std::string("BT ") + c.content + " ET"};
    const auto words = Type3Words(s);
    ASSERT_EQ(words.size(), c.words.size()) << c.name;
    for (size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(words[i].first, c.words[i]) << c.name;
      EXPECT_NEAR(words[i].second, c.size, c.size * 1e-3) << c.name;
    }
  }
}

TEST(Type3Text, AGlyphOnCodeThirtyTwoEndsItsWord) {
  // Code 32 draws an "A": its text stays and the word ends after it, as after a blank.
  PageSetup s = Type3Page({}, "BT /T3 20 Tf 10 10 Td (! !) Tj ET");
  s.objects[50] = "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 500 500] "
                  "/CharProcs << /A 60 0 R >> /Encoding << /Differences [32 /A 33 /A] >> /FirstChar 32 "
                  "/LastChar 33 /Widths [500 500] >>";
  const auto words = Type3Words(s);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].first, u"AA");
  EXPECT_EQ(words[1].first, u"A");
}

TEST(Type3Text, LigatureCharactersAreSpelledOut) {
  // The ToUnicode map gives U+FB01 and U+FB00 for "A" and "B".
  PageSetup s = Type3Page({}, "BT /T3 10 Tf 10 10 Td (AB) Tj ET");
  s.objects[50] = "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 750 750] "
                  "/CharProcs << /A 60 0 R /B 60 0 R >> /Encoding << /Differences [65 /A /B] >> /FirstChar 65 "
                  "/LastChar 66 /Widths [500 500] /ToUnicode 70 0 R >>";
  s.streams[70] = {"", "1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfrange <41> <42> [<FB01> <FB00>] "
                       "endbfrange"};
  const auto words = Type3Words(s);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].first, u"fiff");
}

}  // namespace
