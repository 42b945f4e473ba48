// Axial, radial, function-based and mesh shadings through `sh`: bands, extensions, domains, colour spaces, the
// unsupported types, and the bounds on extensions, line style and clips.
#include <gtest/gtest.h>

#include <cmath>

#include "support/MessageCapture.h"
#include "tests/platform/GdipProbe.h"
#include "render/uGDIPDrawing.h"
#include "tests/render/RasterizerFixture.h"

using namespace vx;
using namespace vxtest;

namespace {

using Shadings = RasterizerTest;

constexpr gdip::ARGB kMid = 0xFF800080;  // half way from red to blue

// A page of 100 x 100 points painting shading /Sh (object 50) with Content.
std::unique_ptr<gdip::Bitmap> RenderShading(RasterizerTest& t, const std::string& shading,
                                            const std::string& content = "/Sh sh", float dpi = 72) {
  PageSetup setup;
  setup.contents = {content};
  setup.resources = "<< /Shading << /Sh 50 0 R >> >>";
  setup.objects[50] = shading;
  auto doc = MakePageDocument(setup);
  RasterizerTest::RenderOptions o;
  o.dpi = dpi;
  return t.Render(*doc, o);
}

const std::string kRedToBlue = "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";

std::string Axial(const std::string& coords, const std::string& extra = "") {
  return "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [" + coords + "] " + kRedToBlue + " " + extra + " >>";
}

std::string Radial(const std::string& coords, const std::string& extra = "") {
  return "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [" + coords + "] " + kRedToBlue + " " + extra + " >>";
}

TEST_F(Shadings, AxialBandAndItsExtensions) {
  // Page y runs up, the bitmap's rows down: page point (x, y) is pixel (x, 100 - y).
  struct Case {
    std::string extend;
    gdip::ARGB before, after;
  };
  const Case cases[] = {
      {"", kWhite, kWhite},
      {"/Extend [true true]", kRed, kBlue},
      {"/Extend [false true]", kWhite, kBlue},
      {"/Extend [true]", kWhite, kWhite},  // not a pair: no extension
  };
  for (const Case& c : cases) {
    auto bmp = RenderShading(*this, Axial("20 0 80 0", c.extend));
    EXPECT_EQ(Probe(*bmp, 10, 50), c.before) << c.extend;
    EXPECT_EQ(Probe(*bmp, 90, 50), c.after) << c.extend;
    EXPECT_TRUE(Near(Probe(*bmp, 50, 50), kMid, 6)) << c.extend;
    EXPECT_TRUE(Near(Probe(*bmp, 21, 10), kRed, 8)) << c.extend;
    EXPECT_TRUE(Near(Probe(*bmp, 79, 90), kBlue, 8)) << c.extend;
  }
}

TEST_F(Shadings, AxialBandOutsideTheClipPaintsOnlyAnExtendedSide) {
  for (const std::string extend : {"/Extend [true true]", "/Extend [false true]"}) {
    MessageCapture messages;
    auto bmp = RenderShading(*this, Axial("200 0 300 0", extend));
    EXPECT_TRUE(messages.Contains("DrawShading error: CurRgn not assigned"));
    // The page lies before the axis start.
    EXPECT_EQ(Probe(*bmp, 50, 50), extend == "/Extend [true true]" ? kRed : kWhite) << extend;
  }
}

TEST_F(Shadings, VerticalAndDiagonalAxes) {
  // A vertical axis splits the page by horizontal lines.
  auto vertical = RenderShading(*this, Axial("0 20 0 80", "/Extend [true true]"));
  EXPECT_EQ(Probe(*vertical, 50, 90), kRed);  // page y = 10
  EXPECT_EQ(Probe(*vertical, 50, 10), kBlue);
  EXPECT_TRUE(Near(Probe(*vertical, 10, 50), kMid, 6));
  // A 45-degree axis in a tall clip: the lines through the ends leave by the sides, and the band
  // between them is still painted.
  auto diagonal = RenderShading(*this, Axial("0 30 40 70", "/Extend [true true]"), "0 0 30 100 re W n /Sh sh");
  EXPECT_EQ(Probe(*diagonal, 5, 95), kRed);   // page (5, 5): before the start line x + y = 30
  EXPECT_EQ(Probe(*diagonal, 25, 5), kBlue);  // page (25, 95): after the end line x + y = 110
  EXPECT_TRUE(Near(Probe(*diagonal, 20, 50), kMid, 8));  // page (20, 50): half way, x + y = 70
}

TEST_F(Shadings, DomainSpansTheFunctionsRange) {
  const std::string gray = "/Function << /FunctionType 2 /Domain [0 10] /C0 [0] /C1 [0.1] /N 1 >>";
  const std::string base = "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0] " + gray;
  auto whole = RenderShading(*this, base + " /Domain [0 10] >>");
  auto first = RenderShading(*this, base + " >>");
  EXPECT_TRUE(Near(Probe(*whole, 99, 50), 0xFFFFFFFF, 8));
  EXPECT_TRUE(Near(Probe(*whole, 50, 50), 0xFF808080, 6));
  // Without it only [0 1] of the function's domain is used.
  EXPECT_TRUE(Near(Probe(*first, 99, 50), 0xFF1A1A1A, 6));
}

TEST_F(Shadings, ExtendedEndsTakeTheEndColours) {
  // t^10000: the colour at 0.9999 is far from the end colour.
  const std::string steep = "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 10000 >>";
  auto axial = RenderShading(*this, "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 50 0] " + steep +
                                        " /Extend [true true] >>");
  EXPECT_EQ(Probe(*axial, 80, 50), kWhite);
  auto radial = RenderShading(*this, "<< /ShadingType 3 /ColorSpace /DeviceGray /Coords [50 50 0 50 50 20] " +
                                         steep + " /Extend [true true] >>");
  EXPECT_EQ(Probe(*radial, 5, 5), kWhite);
  EXPECT_EQ(Probe(*radial, 95, 50), kWhite);
}

TEST_F(Shadings, ConcentricRadialAndItsExtensions) {
  auto plain = RenderShading(*this, Radial("50 50 0 50 50 40"));
  EXPECT_TRUE(Near(Probe(*plain, 70, 50), kMid, 8));
  EXPECT_TRUE(Near(Probe(*plain, 51, 50), kRed, 16));
  EXPECT_EQ(Probe(*plain, 5, 5), kWhite);  // outside the end circle
  // Rings without gaps, also when one step is wider than a pixel (here 1.3 pixels).
  auto large = RenderShading(*this, Radial("50 50 0 50 50 45"), "30 0 0 30 -1450 -1450 cm /Sh sh");
  for (int x = 52; x < 99; ++x) EXPECT_NE(Probe(*large, x, 50), kWhite) << x;

  // The end extension grows until the circles pass the clip's corners.
  auto end = RenderShading(*this, Radial("50 50 0 50 50 40", "/Extend [false true]"));
  EXPECT_EQ(Probe(*end, 1, 1), kBlue);
  EXPECT_EQ(Probe(*end, 98, 98), kBlue);
  // The start extension shrinks inside the start circle down to its centre.
  auto start = RenderShading(*this, Radial("50 50 20 50 50 40", "/Extend [true false]"));
  EXPECT_EQ(Probe(*start, 50, 50), kRed);
  EXPECT_EQ(Probe(*start, 60, 50), kRed);
  EXPECT_EQ(Probe(*start, 5, 5), kWhite);
}

TEST_F(Shadings, RadialExtensionsEndForCylindersAndNearCylinders) {
  // Circles that neither shrink to nothing nor outgrow the clip: each run must end.
  struct Case {
    const char* coords;
    bool centrePainted;  // one circle repeated paints its ring only
  };
  const Case cases[] = {{"50 50 30 50 50 30", false},
                        {"50 50 30 50 50 30.0001", true},
                        {"30 50 20 70 50 20", true},
                        {"30 50 20 70 50 20.00001", true},
                        {"50 50 30 50.0001 50 30", true}};
  for (const Case& c : cases) {
    auto bmp = RenderShading(*this, Radial(c.coords, "/Extend [true true]"), "/Sh sh", 150);
    EXPECT_EQ(Probe(*bmp, 104, 104) != kWhite, c.centrePainted) << c.coords;  // the page centre
  }
  // A cylinder moving along x paints its extensions out to the clip's sides.
  auto moving = RenderShading(*this, Radial("40 50 10 60 50 10", "/Extend [true true]"));
  EXPECT_EQ(Probe(*moving, 2, 50), kRed);
  EXPECT_EQ(Probe(*moving, 97, 50), kBlue);
  EXPECT_EQ(Probe(*moving, 50, 2), kWhite);
}

TEST_F(Shadings, RingsIgnoreThePagesDashAndCaps) {
  auto bmp = RenderShading(*this, Radial("50 50 0 50 50 45"),
                           "0 0 0 RG 20 w [1 30] 0 d 2 J 5 5 m 6 6 l S /Sh sh");
  for (int x = 52; x < 94; ++x) EXPECT_NE(Probe(*bmp, x, 50), kWhite) << x;
}

TEST_F(Shadings, ColourSpacesAndFunctionArrays) {
  // Indexed: the function's output is the palette index.
  auto indexed = RenderShading(*this,
                               "<< /ShadingType 2 /ColorSpace [/Indexed /DeviceRGB 1 <FF0000 0000FF>] "
                               "/Coords [0 0 100 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>");
  EXPECT_EQ(Probe(*indexed, 10, 50), kRed);
  EXPECT_EQ(Probe(*indexed, 90, 50), kBlue);
  // One function per component.
  auto split = RenderShading(*this,
                             "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function ["
                             "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> "
                             "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] /N 1 >> "
                             "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> ] >>");
  EXPECT_TRUE(Near(Probe(*split, 50, 50), kMid, 6));
  // A space the shading cannot convert: white, reported.
  MessageCapture messages;
  auto pattern = RenderShading(*this, "<< /ShadingType 2 /ColorSpace /Pattern /Coords [0 0 100 0] " + kRedToBlue + " >>");
  EXPECT_EQ(Probe(*pattern, 50, 50), kWhite);
  EXPECT_TRUE(messages.Contains("Shading error, Undefined Colorspace: Pattern"));
}

TEST_F(Shadings, BackgroundFillsThePathAndStaysTheFillColour) {
  auto bmp = RenderShading(*this, Axial("20 0 30 0", "/Background [0 1 0]"), "/Sh sh 60 60 20 20 re f");
  EXPECT_EQ(Probe(*bmp, 70, 30), kGreen);
  EXPECT_EQ(Probe(*bmp, 10, 50), kWhite);
}

TEST_F(Shadings, UnsupportedTypesAreReportedAndSkipped) {
  // A mesh type needs its stream: as a dictionary it has no data.
  for (const std::string type : {"0", "4"}) {
    MessageCapture messages;
    auto bmp = RenderShading(*this, "<< /ShadingType " + type + " /ColorSpace /DeviceRGB " + kRedToBlue + " >>");
    EXPECT_TRUE(messages.Contains("DrawShading Error: Type of shading not implemented.")) << type;
    EXPECT_EQ(Probe(*bmp, 50, 50), kWhite);
  }
  // Two vertices make no triangle.
  PageSetup setup;
  setup.contents = {"/Sh sh"};
  setup.resources = "<< /Shading << /Sh 50 0 R >> >>";
  setup.streams[50] = {"/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
                       "/BitsPerFlag 8 /Decode [0 100 0 100 0 1 0 1 0 1]",
                       std::string(12, '\0')};
  auto doc = MakePageDocument(setup);
  MessageCapture messages;
  auto bmp = Render(*doc, {});
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_EQ(Probe(*bmp, 50, 50), kWhite);
  // Coincident axis ends.
  MessageCapture coords;
  RenderShading(*this, Axial("50 50 50 50"));
  EXPECT_TRUE(coords.Contains("DrawShading Error: bad Coords values"));
}

// Function-based: the function of (x, y) over the domain, placed by the shading's matrix.
TEST_F(Shadings, FunctionBasedShadingPaintsItsFunctionOverItsDomain) {
  // Red is x and green y of the domain [0 1] x [0 1], which the matrix puts on page x 10..90
  // and y 20..80; page point (x, y) is pixel (x, 100 - y).
  const std::string dict = "<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [80 0 0 60 10 20] "
                           "/Function 51 0 R >>";
  const std::pair<std::string, std::string> function = {"/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]",
                                                        "{ 0 }"};
  auto expect = [](double px, double py) {
    const double x = (px + 0.5 - 10) / 80, y = (100 - py - 0.5 - 20) / 60;
    return gdip::ARGB(0xFF000000u | uint32_t(std::lround(x * 255)) << 16 | uint32_t(std::lround(y * 255)) << 8);
  };
  struct Case {
    std::string content;
    int px, py;
    bool inside;
  };
  const Case cases[] = {
      {"/Sh sh", 50, 50, true},  {"/Sh sh", 12, 78, true},  {"/Sh sh", 88, 22, true},
      {"/Sh sh", 5, 50, false},  {"/Sh sh", 95, 50, false}, {"/Sh sh", 50, 10, false},
      // Clipped: only the clip's part is painted.
      {"0 0 50 100 re W n /Sh sh", 30, 50, true}, {"0 0 50 100 re W n /Sh sh", 70, 50, false},
  };
  for (const Case& c : cases) {
    PageSetup setup;
    setup.contents = {c.content};
    setup.resources = "<< /Shading << /Sh 50 0 R >> >>";
    setup.objects[50] = dict;
    setup.streams[51] = function;
    auto doc = MakePageDocument(setup);
    MessageCapture messages;
    auto bmp = Render(*doc, {});
    EXPECT_TRUE(messages.Texts().empty()) << c.content;
    const gdip::ARGB got = Probe(*bmp, c.px, c.py);
    if (c.inside)
      EXPECT_TRUE(Near(got, expect(c.px, c.py), 6)) << c.content << " " << c.px << "," << c.py << std::hex << " " << got;
    else
      EXPECT_EQ(got, kWhite) << c.content << " " << c.px << "," << c.py;
  }
  // A domain blown up far past the page is cut into cells only where the page shows it; one
  // without a function is reported.
  PageSetup huge;
  huge.contents = {"/Sh sh"};
  huge.resources = "<< /Shading << /Sh 50 0 R >> >>";
  huge.objects[50] = "<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [100000 0 0 100000 -49950 "
                     "-49950] /Function 51 0 R >>";
  huge.streams[51] = function;
  auto doc = MakePageDocument(huge);
  auto bmp = Render(*doc, {});
  EXPECT_TRUE(Near(Probe(*bmp, 50, 50), 0xFF808000, 2));
  MessageCapture messages;
  RenderShading(*this, "<< /ShadingType 1 /ColorSpace /DeviceRGB >>");
  EXPECT_TRUE(messages.Contains("DrawShading Error: function-based shading without a function"));
}

TEST_F(Shadings, WithoutAClipAnEmptyPathPaintsTheSurfaceAndLeavesNoClip) {
  PageSetup setup;
  setup.resources = "<< /Shading << /Sh 50 0 R >> >>";
  setup.objects[50] = Axial("0 0 100 0", "/Extend [true true]");
  setup.contents = {"% none"};
  auto doc = MakePageDocument(setup);
  gdip::Bitmap bmp(100, 100, gdip::PixelFormat32bppPARGB);
  TPostScriptRasterizer r(doc.get(), TRasterizerMode::rmRendering);
  r.FCanvasWidth = r.FCanvasHeight = 100;
  r.Rendering()->INITGdipGraphicWithGPImage(&bmp);
  r.Rendering()->SetTransformationMatrix(1, 0, 0, 1, 0, 0);
  auto* resources = AsDictionary(doc->Pages()->PageDict()->FindValueByKeyName("Resources", true));
  // Device space with y down: the shading runs left to right over the whole surface.
  r.ProcessData("/Sh sh 0 1 0 rg 90 90 10 10 re f", false, resources, IdentityMatrix, nullptr, false);
  r.Rendering()->Graphics()->Flush();
  EXPECT_TRUE(Near(Probe(bmp, 1, 1), kRed, 8));
  EXPECT_TRUE(Near(Probe(bmp, 50, 5), kMid, 6));
  EXPECT_EQ(Probe(bmp, 95, 95), kGreen);
}

// The bytes of a mesh: each entry of Values is one value of Bits bits (8 or 16), big-endian.
std::string MeshBytes(std::initializer_list<int> values, int bits = 8) {
  std::string out;
  for (int v : values) {
    if (bits == 16) out.push_back(char(v >> 8));
    out.push_back(char(v));
  }
  return out;
}

// A page of 100 x 100 points painting the mesh stream of Dict and Data with `sh`.
std::unique_ptr<gdip::Bitmap> RenderMesh(RasterizerTest& t, const std::string& dict, const std::string& data) {
  PageSetup setup;
  setup.contents = {"/Sh sh"};
  setup.resources = "<< /Shading << /Sh 50 0 R >> >>";
  setup.streams[50] = {dict, data};
  auto doc = MakePageDocument(setup);
  return t.Render(*doc, {});
}

// A calculator function thousands of operators long: a function-based shading takes coarser
// cells to stay within the work budget, and a mesh, whose pieces are cut by their size, draws
// in the last colour made once the budget is spent, saying so.
TEST_F(Shadings, CostlyFunctionsStayWithinTheWorkBudget) {
  std::string program = "{ ";
  for (int i = 0; i < 5000; ++i) program += "1 add 1 sub ";
  program += "dup dup }";  // t (or x) as grey, in three outputs
  PageSetup setup;
  setup.contents = {"/Sh sh"};
  setup.resources = "<< /Shading << /Sh 50 0 R >> >>";
  setup.objects[50] = "<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [100 0 0 100 0 0] "
                      "/Function 51 0 R >>";
  setup.streams[51] = {"/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{ pop " + program.substr(2)};
  auto doc = MakePageDocument(setup);
  MessageCapture function;
  auto bmp = Render(*doc, {});
  EXPECT_TRUE(function.Texts().empty());
  const gdip::ARGB left = Probe(*bmp, 10, 50), right = Probe(*bmp, 90, 50);
  EXPECT_TRUE(Near(left, 0xFF1A1A1A, 16)) << std::hex << left;
  EXPECT_TRUE(Near(right, 0xFFE6E6E6, 16)) << std::hex << right;

  PageSetup mesh;
  mesh.contents = {"/Sh sh"};
  mesh.resources = "<< /Shading << /Sh 50 0 R >> >>";
  mesh.streams[50] = {"/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
                      "/BitsPerFlag 8 /Decode [0 255 0 255 0 1] /Function 51 0 R",
                      MeshBytes({0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 255, 128, 1, 255, 255, 50, 1, 128, 0, 200, 1, 0, 128, 90})};
  mesh.streams[51] = {"/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]", program};
  auto meshDoc = MakePageDocument(mesh);
  MessageCapture messages;
  Render(*meshDoc, {});
  EXPECT_TRUE(messages.Contains("Shading error: the function takes too long; the rest is drawn in one colour"));
  EXPECT_EQ(messages.Texts().size(), 1u);
}

TEST_F(Shadings, MeshesOfEveryTypeCoverTheirAreaWithTheirColours) {
  // Every mesh covers the page with the same gradient: red at x = 0 to blue at x = 100 (raw
  // coordinates are page points).
  const std::string rgb = "/ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 ";
  const std::string decode = "/Decode [0 255 0 255 0 1 0 1 0 1]";
  const int R[] = {255, 0, 0}, B[] = {0, 0, 255}, M[] = {128, 0, 128};
  auto v = [](int x, int y, const int* c) { return std::vector<int>{x, y, c[0], c[1], c[2]}; };
  auto join = [](std::initializer_list<std::vector<int>> parts) {
    std::string out;
    for (const auto& p : parts)
      for (int b : p) out.push_back(char(b));
    return out;
  };
  auto f = [](int flag) { return std::vector<int>{flag}; };
  auto pts = [](std::initializer_list<int> xy) { return std::vector<int>(xy); };
  auto col = [](const int* c) { return std::vector<int>{c[0], c[1], c[2]}; };
  const std::vector<int> boundary = {0, 0, 0, 33, 0, 67, 0, 100, 33, 100, 67, 100, 100, 100, 100, 67, 100, 33, 100, 0, 67, 0, 33, 0};
  const struct Case {
    const char* name;
    std::string dict, data;
  } cases[] = {
      {"free-form, flag 1", "/ShadingType 4 /BitsPerFlag 8 " + rgb + decode,
       join({f(0), v(0, 0, R), f(0), v(100, 0, B), f(0), v(0, 100, R), f(1), v(100, 100, B)})},
      {"free-form, flag 2", "/ShadingType 4 /BitsPerFlag 8 " + rgb + decode,
       join({f(0), v(0, 0, R), f(0), v(100, 0, B), f(0), v(100, 100, B), f(2), v(0, 100, R)})},
      {"lattice", "/ShadingType 5 /VerticesPerRow 2 " + rgb + decode,
       join({v(0, 0, R), v(100, 0, B), v(0, 100, R), v(100, 100, B)})},
      {"lattice through a function",
       "/ShadingType 5 /VerticesPerRow 2 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
       "/Decode [0 255 0 255 0 1] " + kRedToBlue,
       join({{0, 0, 0}, {100, 0, 255}, {0, 100, 0}, {100, 100, 255}})},
      {"Coons patch", "/ShadingType 6 /BitsPerFlag 8 " + rgb + decode,
       join({f(0), boundary, col(R), col(R), col(B), col(B)})},
      {"Coons patches sharing an edge", "/ShadingType 6 /BitsPerFlag 8 " + rgb + decode,
       join({f(0), pts({0, 0, 0, 33, 0, 67, 0, 100, 17, 100, 33, 100, 50, 100, 50, 67, 50, 33, 50, 0, 33, 0, 17, 0}),
             col(R), col(R), col(M), col(M), f(2),
             pts({67, 0, 83, 0, 100, 0, 100, 33, 100, 67, 100, 100, 83, 100, 67, 100}), col(B), col(B)})},
      {"tensor patch", "/ShadingType 7 /BitsPerFlag 8 " + rgb + decode,
       join({f(0), boundary, pts({33, 33, 33, 67, 67, 67, 67, 33}), col(R), col(R), col(B), col(B)})},
  };
  for (const Case& c : cases) {
    MessageCapture messages;
    auto bmp = RenderMesh(*this, c.dict, c.data);
    EXPECT_TRUE(messages.Texts().empty()) << c.name;
    for (const int x : {5, 30, 50, 70, 95})
      for (const int y : {5, 50, 95}) {
        const int b = (255 * x + 50) / 100;
        const gdip::ARGB want = 0xFF000000u | uint32_t(255 - b) << 16 | uint32_t(b);
        EXPECT_TRUE(Near(Probe(*bmp, x, y), want, 12)) << c.name << " at " << x << "," << y << ": " << std::hex
                                                        << Probe(*bmp, x, y);
      }
  }
}

TEST_F(Shadings, MalformedMeshesStopWhereTheirDataEnds) {
  // Short data, a bad flag, or bad entries: what was read is drawn, the rest is skipped.
  const std::string rgb = "/ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /Decode [0 255 0 255 0 1 0 1 0 1] ";
  const std::string tri = MeshBytes({0, 0, 0, 255, 0, 0, 0, 100, 0, 255, 0, 0, 0, 0, 100, 255, 0, 0});
  const struct Case {
    const char* name;
    std::string dict, data;
    bool painted, reported;
  } cases[] = {
      {"a triangle and a cut vertex", "/ShadingType 4 /BitsPerFlag 8 " + rgb, tri + MeshBytes({1, 100, 100, 255}), true, false},
      {"a bad flag", "/ShadingType 4 /BitsPerFlag 8 " + rgb, tri + MeshBytes({7, 100, 100, 255, 0, 0}), true, false},
      {"a patch with its flag first", "/ShadingType 6 /BitsPerFlag 8 " + rgb, MeshBytes({1}) + std::string(60, '\x40'), false, false},
      {"odd coordinate bits", "/ShadingType 4 /BitsPerFlag 8 /BitsPerCoordinate 7 /BitsPerComponent 8 "
       "/ColorSpace /DeviceRGB /Decode [0 255 0 255 0 1 0 1 0 1]", tri, false, true},
      {"a short decode array", "/ShadingType 4 /BitsPerFlag 8 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 "
       "/BitsPerComponent 8 /Decode [0 255 0 255]", tri, false, true},
      {"one vertex per row", "/ShadingType 5 /VerticesPerRow 1 " + rgb, tri, false, true},
  };
  for (const Case& c : cases) {
    MessageCapture messages;
    auto bmp = RenderMesh(*this, c.dict, c.data);
    EXPECT_EQ(messages.Contains("DrawShading Error: bad mesh entries"), c.reported) << c.name;
    EXPECT_EQ(Probe(*bmp, 10, 80) == kRed, c.painted) << c.name;
    EXPECT_EQ(Probe(*bmp, 90, 10), kWhite) << c.name;
  }
}

TEST_F(Shadings, MeshesOfManyShapesAreDrawnWhole) {
  // 200 triangles, each from red to blue: cut as finely as few triangles would be, they would
  // run out of pieces long before the top of the page.
  std::string data;
  for (int y = 0; y <= 100; ++y) data += MeshBytes({0, y, 255, 0, 0, 100, y, 0, 0, 255});
  auto bmp = RenderMesh(*this,
                        "/ShadingType 5 /VerticesPerRow 2 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 "
                        "/BitsPerComponent 8 /Decode [0 255 0 255 0 1 0 1 0 1]",
                        data);
  for (const int y : {2, 50, 98}) {
    EXPECT_TRUE(Near(Probe(*bmp, 10, y), 0xFFE6001A, 24)) << y;
    EXPECT_TRUE(Near(Probe(*bmp, 90, y), 0xFF1A00E6, 24)) << y;
  }
}

}  // namespace
