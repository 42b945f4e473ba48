// Tiling and shading patterns painted by fills and strokes: placement on the lattice under any
// pattern matrix, uncoloured cells, the bounds on cells, and the state after a patterned fill.
#include <gtest/gtest.h>

#include <cmath>

#include "render/TileLayout.h"
#include "render/uGDIPDrawing.h"
#include "support/MessageCapture.h"
#include "tests/platform/GdipProbe.h"
#include "tests/render/RasterizerFixture.h"

using namespace vx;
using namespace vxtest;

namespace {

using Patterns = RasterizerTest;

// A 100 x 100 page whose resources hold pattern /P (object 50, a cell stream or a dictionary)
// and the colour space /U, an uncoloured pattern space over DeviceRGB.
struct PatternPage {
  std::string dict;  // the cell stream's dictionary entries, or a whole shading pattern dictionary
  std::string cell;  // the cell's content; empty for a shading pattern
  std::string content = "/Pattern cs /P scn 0 0 100 100 re f";
};

std::unique_ptr<gdip::Bitmap> RenderPattern(RasterizerTest& t, const PatternPage& p, float dpi = 72) {
  PageSetup setup;
  setup.contents = {p.content};
  setup.resources = "<< /Pattern << /P 50 0 R >> /ColorSpace << /U [/Pattern /DeviceRGB] >> >>";
  if (p.cell.empty())
    setup.objects[50] = p.dict;
  else
    setup.streams[50] = {p.dict, p.cell};
  auto doc = MakePageDocument(setup);
  RasterizerTest::RenderOptions o;
  o.dpi = dpi;
  return t.Render(*doc, o);
}

std::string Tiling(const std::string& steps, const std::string& extra = "") {
  return "/PatternType 1 /PaintType 1 /TilingType 1 " + steps + " " + extra;
}

// The pixel of page point (x, y) at 72 dpi.
gdip::ARGB At(gdip::Bitmap& b, double x, double y) { return Probe(b, int(std::floor(x)), int(std::floor(100 - y))); }

TEST_F(Patterns, TilesSitOnThePatternLattice) {
  // 10 x 10 cells with a black 5 x 5 square at their lower left corner, from the page origin.
  auto bmp = RenderPattern(*this, {Tiling("/BBox [0 0 10 10] /XStep 10 /YStep 10"), "0 0 5 5 re f"});
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(At(*bmp, 10 * k + 2.5, 2.5), kBlack) << k;
    EXPECT_EQ(At(*bmp, 10 * k + 7.5, 2.5), kWhite) << k;
    EXPECT_EQ(At(*bmp, 2.5, 10 * k + 7.5), kWhite) << k;
  }
  // A pattern origin moved by the matrix moves the lattice.
  auto moved = RenderPattern(*this, {Tiling("/BBox [0 0 10 10] /XStep 10 /YStep 10 /Matrix [1 0 0 1 3 0]"), "0 0 5 5 re f"});
  EXPECT_EQ(At(*moved, 4, 2.5), kBlack);
  EXPECT_EQ(At(*moved, 2, 2.5), kWhite);
}

TEST_F(Patterns, ThinLinesInSmallCellsKeepTheirWeight) {
  // Quarter-unit lines every 4 units are light grey, not the one-pixel black of a pen drawn at
  // the tile's own size; the space names its family through a reference.
  PageSetup setup;
  setup.contents = {"/CS0 cs /P scn 0 0 100 100 re f"};
  setup.resources = "<< /Pattern << /P 50 0 R >> /ColorSpace << /CS0 [51 0 R] >> >>";
  setup.streams[50] = {Tiling("/BBox [0 0 4 4] /XStep 4 /YStep 4"), "0.25 w 0 2 m 4 2 l S"};
  setup.objects[51] = "/Pattern";
  auto doc = MakePageDocument(setup);
  auto bmp = Render(*doc, {});
  int light = 0, dark = 0;
  for (int y = 40; y < 60; ++y) {
    const gdip::ARGB c = Probe(*bmp, 50, y);
    const int grey = int(c & 0xFF);
    if (grey > 128 && grey < 250) ++light;
    if (grey < 64) ++dark;
  }
  EXPECT_GE(light, 4);
  EXPECT_EQ(dark, 0);
}

TEST_F(Patterns, RotatedAndFractionalLatticesStayInPlace) {
  // Stripes 4 units wide every 7.3 units, turned by 45 degrees: the colour at a pattern point
  // depends only on its place in its cell, far from the origin too.
  const double c = std::sqrt(0.5);
  auto bmp = RenderPattern(*this, {Tiling("/BBox [0 0 7.3 7.3] /XStep 7.3 /YStep 7.3 /Matrix [0.70710678 0.70710678 "
                                          "-0.70710678 0.70710678 0 0]"),
                                   "0 0 4 7.3 re f"});
  int checked = 0;
  for (int k = 0; k < 14; ++k) {
    for (double v = -60; v <= 60; v += 11) {
      for (const auto& [u, colour] : {std::pair{7.3 * k + 2, kBlack}, std::pair{7.3 * k + 5.7, kWhite}}) {
        const double x = c * (u - v), y = c * (u + v);
        if (x < 2 || x > 98 || y < 2 || y > 98) continue;
        EXPECT_TRUE(Near(At(*bmp, x, y), colour, 40)) << u << " " << v;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 40);
}

TEST_F(Patterns, OverlappingCellsAreDrawnWhole) {
  // The box is two steps wide: the square at 12..18 of one cell shows at 2..8 of the next.
  auto bmp = RenderPattern(*this, {Tiling("/BBox [0 0 20 10] /XStep 10 /YStep 10"), "12 2 6 6 re f"});
  EXPECT_EQ(At(*bmp, 5, 5), kBlack);
  EXPECT_EQ(At(*bmp, 55, 5), kBlack);
  EXPECT_EQ(At(*bmp, 10, 5), kWhite);
}

TEST_F(Patterns, UncolouredCellsPaintInTheBaseColour) {
  // The cell has no resources and sets no colour: its fill uses the red given with the name.
  PatternPage page{"/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10", "0 0 5 5 re f"};
  page.content = "/U cs 1 0 0 /P scn 0 0 100 100 re f";
  auto bmp = RenderPattern(*this, page);
  EXPECT_EQ(At(*bmp, 42.5, 42.5), kRed);
  EXPECT_EQ(At(*bmp, 47.5, 42.5), kWhite);
  // Strokes take the stroke's base colour and paint the stroke only.
  PatternPage solid{"/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10", "0 0 10 10 re f"};
  solid.content = "/U CS 0 0 1 /P SCN 8 w 20 20 60 60 re S";
  auto stroked = RenderPattern(*this, solid);
  EXPECT_EQ(At(*stroked, 20.5, 50.5), kBlue);
  EXPECT_EQ(At(*stroked, 50.5, 78.5), kBlue);
  EXPECT_EQ(At(*stroked, 50.5, 50.5), kWhite);
  EXPECT_EQ(At(*stroked, 12.5, 50.5), kWhite);
  // The same through a turned lattice, which is sampled over the stroke's reach.
  solid.dict += " /Matrix [0.8 0.6 -0.6 0.8 0 0]";
  auto turned = RenderPattern(*this, solid);
  EXPECT_EQ(At(*turned, 20.5, 50.5), kBlue);
  EXPECT_EQ(At(*turned, 50.5, 50.5), kWhite);
}

TEST_F(Patterns, CellsStartInBlackOnlyOnThePatternedSide) {
  // A coloured cell that strokes and fills without setting colours: the side painted with the
  // pattern starts in black, the plain colour of the other side is kept as it stands.
  struct Case {
    const char* content;
    gdip::ARGB stroke, fill;
  } cases[] = {
      {"1 0 0 RG /Pattern cs /P scn 0 0 100 100 re f", kRed, kBlack},
      {"0 0 1 rg /Pattern CS /P SCN 100 w 0 50 m 100 50 l S", kBlack, kBlue},
      {"1 0 0 RG 0 0 1 rg /Pattern cs /P scn /Pattern CS /P SCN 0 0 100 100 re f", kBlack, kBlack},
  };
  for (const Case& c : cases) {
    PatternPage page{Tiling("/BBox [0 0 10 10] /XStep 10 /YStep 10"), "2 w 0 2 m 10 2 l S 0 5 10 5 re f"};
    page.content = c.content;
    auto bmp = RenderPattern(*this, page);
    EXPECT_EQ(At(*bmp, 42.5, 42), c.stroke) << c.content;
    EXPECT_EQ(At(*bmp, 42.5, 47.5), c.fill) << c.content;
  }
}

TEST_F(Patterns, CellsThatReachThemselvesStop) {
  // A coloured cell that fills with its own pattern, once by its own resources and once through
  // the page's: the re-entry paints nothing, the rest of the cell is drawn. A cell starts in
  // black, not in the pattern space of the fill that draws it.
  const std::string dict = Tiling("/BBox [0 0 10 10] /XStep 10 /YStep 10");
  const std::string cell = "/Pattern cs /P scn 0 0 10 10 re f 1 0 0 rg 0 0 5 5 re f";
  for (const std::string resources : {"", "/Resources << /Pattern << /P 50 0 R >> >>"}) {
    auto bmp = RenderPattern(*this, {dict + resources, cell});
    EXPECT_EQ(At(*bmp, 42.5, 42.5), kRed) << resources;
    EXPECT_EQ(At(*bmp, 47.5, 42.5), kWhite) << resources;
  }
}

TEST_F(Patterns, UnbalancedStatesInACellStayInTheCell) {
  auto bmp = RenderPattern(*this, {Tiling("/BBox [0 0 10 10] /XStep 10 /YStep 10"), "q q 0 0 5 5 re W n 0 0 10 10 re f"},
                           72);
  EXPECT_EQ(At(*bmp, 2.5, 2.5), kBlack);
  EXPECT_EQ(At(*bmp, 7.5, 2.5), kWhite);
  PatternPage after{Tiling("/BBox [0 0 10 10] /XStep 10 /YStep 10"), "q q 0 0 5 5 re W n 0 0 10 10 re f"};
  after.content = "/Pattern cs /P scn 0 0 50 50 re f 0 0 1 rg 1 0 0 1 60 60 cm 0 0 20 20 re f";
  auto next = RenderPattern(*this, after);
  // The clip, CTM and colour of the page are those before the patterned fill.
  EXPECT_EQ(At(*next, 70, 70), kBlue);
  EXPECT_EQ(At(*next, 55, 55), kWhite);
}

TEST_F(Patterns, CellsInsideCellsAreBounded) {
  // Twelve huge cells, each filled with the next: the chain stops after a few levels, the tiles
  // of the inner ones get ever fewer pixels, and the outer ones are drawn.
  PageSetup setup;
  setup.contents = {"/Pattern cs /P50 scn 0 0 100 100 re f"};
  std::string names;
  for (int i = 50; i < 62; ++i) names += "/P" + std::to_string(i) + " " + std::to_string(i) + " 0 R ";
  setup.resources = "<< /Pattern << " + names + ">> >>";
  for (int i = 50; i < 62; ++i)
    setup.streams[i] = {Tiling("/BBox [0 0 30000 30000] /XStep 30000 /YStep 30000"),
                        "0 1 0 rg 0 0 30000 30000 re f /Pattern cs /P" + std::to_string(i + 1) + " scn 0 0 30000 30000 re f"};
  auto doc = MakePageDocument(setup);
  MessageCapture messages;
  auto bmp = Render(*doc, {});
  EXPECT_EQ(Probe(*bmp, 50, 50), kGreen);
  EXPECT_TRUE(messages.Contains("Pattern bitmap generation failure!"));
}

TEST_F(Patterns, TilesThatCannotBeMadeAreReported) {
  MessageCapture messages;
  auto bmp = RenderPattern(*this, {Tiling("/BBox [0 0 10 10] /XStep 0 /YStep 10"), "0 0 10 10 re f"});
  EXPECT_TRUE(messages.Contains("Pattern bitmap generation failure!"));
  EXPECT_EQ(At(*bmp, 50, 50), kWhite);
}

TEST_F(Patterns, HugeCellsAreDrawnAtAReducedResolution) {
  TTileLayout layout;
  ASSERT_TRUE(TTileLayoutMaker::Make(30000, 30000, TRectF{0, 0, 30000, 30000}, MakeMatrix(4, 0, 0, -4, 0, 400), layout));
  EXPECT_TRUE(layout.Reduced);
  EXPECT_LE(int64_t(layout.Width) * layout.Height, TTileLayoutMaker::PixelBudget);
  EXPECT_FALSE(TTileLayoutMaker::Make(10, 10, TRectF{0, 0, 10, 10}, MakeMatrix(0, 0, 0, 0, 0, 0), layout));
  // Drawn all the same: one cell covers the page.
  auto bmp = RenderPattern(*this, {Tiling("/BBox [0 0 30000 30000] /XStep 30000 /YStep 30000"), "1 0 0 rg 0 0 30000 30000 re f"},
                           288);
  EXPECT_EQ(Probe(*bmp, 200, 200), kRed);
}

TEST_F(Patterns, ShadingPatternsFillThePath) {
  const std::string shading = "/Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function "
                              "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>";
  PatternPage page{"<< /PatternType 2 " + shading + " /Matrix [0.5 0 0 1 0 0] >>", ""};
  page.content = "/Pattern cs /P scn 0 0 100 60 re f 0 1 0 rg 0 80 20 20 re f";
  auto bmp = RenderPattern(*this, page);
  EXPECT_TRUE(Near(At(*bmp, 25.5, 30), 0xFF800080, 8));  // the axis is halved by the matrix
  EXPECT_EQ(At(*bmp, 80, 30), kWhite);                    // not extended
  EXPECT_EQ(At(*bmp, 25, 70), kWhite);                    // outside the path
  EXPECT_EQ(At(*bmp, 10, 90), kGreen);                    // the CTM and clip as before
  // W f: the path still becomes the clip after the patterned fill.
  page.content = "0 0 50 100 re W /Pattern cs /P scn f 0 1 0 rg 0 0 100 100 re f";
  auto clipped = RenderPattern(*this, page);
  EXPECT_EQ(At(*clipped, 25, 50), kGreen);
  EXPECT_EQ(At(*clipped, 75, 50), kWhite);
  // A stroke paints the gradient along the stroke only.
  page.content = "/Pattern CS /P SCN 10 w 0 30 m 100 30 l S";
  auto stroked = RenderPattern(*this, page);
  EXPECT_TRUE(Near(At(*stroked, 25.5, 30), 0xFF800080, 8));
  EXPECT_EQ(At(*stroked, 25.5, 40), kWhite);
  EXPECT_EQ(At(*stroked, 25.5, 20), kWhite);
  // A mesh shading (a stream) paints its triangle inside the path, not the plain fill colour.
  PageSetup setup;
  setup.contents = {"/Pattern cs /P scn 0 0 50 100 re f"};
  setup.resources = "<< /Pattern << /P 50 0 R >> >>";
  setup.objects[50] = "<< /PatternType 2 /Shading 51 0 R >>";
  setup.streams[51] = {"/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerFlag 8 /BitsPerCoordinate 8 "
                       "/BitsPerComponent 8 /Decode [0 255 0 255 0 1 0 1 0 1]",
                       // Flag, x, y, red, green, blue of three green vertices.
                       std::string{0, 0, 0, 0, char(255), 0, 0, 100, 0, 0, char(255), 0, 0, 0, 100, 0, char(255), 0}};
  auto doc = MakePageDocument(setup);
  auto mesh = Render(*doc, {});
  EXPECT_EQ(Probe(*mesh, 10, 80), kGreen);  // inside the triangle and the path
  EXPECT_EQ(Probe(*mesh, 60, 80), kWhite);  // inside the triangle, outside the path
  EXPECT_EQ(Probe(*mesh, 40, 10), kWhite);  // inside the path, outside the triangle
}

TEST_F(Patterns, ShadingPatternsFollowTheSpaceOfTheirContent) {
  // Content drawn under a matrix of its own (a form's) places the pattern in that space, as a
  // tiling pattern's: the axis 0..50 of the content is page x 50..100.
  PageSetup setup;
  setup.contents = {"% none"};
  setup.streams[60] = {"/Resources << /Pattern << /P 61 0 R >> >>", "/Pattern cs /P scn 0 0 50 100 re f"};
  setup.objects[61] = "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 50 0] "
                      "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>";
  auto doc = MakePageDocument(setup);
  gdip::Bitmap bmp(100, 100, gdip::PixelFormat32bppPARGB);
  TPostScriptRasterizer r(doc.get(), TRasterizerMode::rmRendering);
  r.Rendering()->INITGdipGraphicWithGPImage(&bmp);
  r.Rendering()->SetTransformationMatrix(1, 0, 0, 1, 0, 0);
  r.Rendering()->SetClippingRegion(TRectF{0, 0, 100, 100}, gdip::CombineModeReplace);
  r.ProcessPDFObject(doc->ResolveReference(60, 0), MakeMatrix(1, 0, 0, 1, 50, 0), false, false);
  r.Rendering()->Graphics()->Flush();
  EXPECT_TRUE(Near(Probe(bmp, 75, 50), 0xFF800080, 8));
  EXPECT_EQ(Probe(bmp, 25, 50), kNone);  // the surface was not cleared
}

}  // namespace
