// Colour operators of the walk: device families, spaces from the resources, patterns, and the
// alpha that an ExtGState set.
#include <gtest/gtest.h>

#include "support/MessageCapture.h"
#include "tests/platform/GdipProbe.h"
#include "tests/render/RasterizerFixture.h"

using namespace vx;
using namespace vxtest;

namespace {

const char* kResources =
    "<< /ColorSpace << /Spot [/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] "
    "/C1 [0 0 1] /N 1 >>] /CM [/DeviceN [/Cyan /Magenta] /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
    "/C0 [0 0 0 0] /C1 [1 1 1 1] /N 1 >>] /UP [/Pattern /DeviceGray] /Alias /Spot /Loop1 /Loop2 "
    "/Loop2 /Loop1 /Self /Self >> /ExtGState << /Half << /CA 0.5 /ca 0.25 >> >> >>";

struct ColourWalk {
  std::unique_ptr<TPDFDocument> doc;
  std::unique_ptr<TPostScriptRasterizer> r;
  const TGraphicsConfiguration& gc() const { return r->FGraphicsConfiguration; }
};

ColourWalk Walk(const std::string& content) {
  PageSetup setup;
  setup.contents = {content};
  setup.resources = kResources;
  ColourWalk w;
  w.doc = MakePageDocument(setup);
  w.r = std::make_unique<TPostScriptRasterizer>(w.doc.get(), TRasterizerMode::rmTextExtraction);
  w.r->ProcessCurrentPage(1, false);
  return w;
}

::testing::AssertionResult Is(const TARGBColorByte& c, int a, int r, int g, int b) {
  if (c.Alpha == a && c.Red == r && c.Green == g && c.Blue == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << int(c.Alpha) << ", " << int(c.Red) << ", " << int(c.Green) << ", "
                                       << int(c.Blue) << ")";
}

TEST(ColourOperators, DeviceFamiliesAndTheirColours) {
  struct Case {
    const char* content;
    bool stroke;
    TPdfColorSpace family;
    int r, g, b;
  };
  const Case cases[] = {
      {"0.5 g", false, TPdfColorSpace::csDeviceGray, 128, 128, 128},
      {"1 G", true, TPdfColorSpace::csDeviceGray, 255, 255, 255},
      {"1 0.5 0 rg", false, TPdfColorSpace::csDeviceRGB, 255, 128, 0},
      {"0 0 1 RG", true, TPdfColorSpace::csDeviceRGB, 0, 0, 255},
      {"1 0 0 0 k", false, TPdfColorSpace::csDeviceCMYK, 0, 255, 255},
      {"0 0 0 1 K", true, TPdfColorSpace::csDeviceCMYK, 0, 0, 0},
      {"2 -1 0.5 rg", false, TPdfColorSpace::csDeviceRGB, 255, 0, 128},  // clamped
      {"/DeviceRGB cs 0 1 0 sc", false, TPdfColorSpace::csDeviceRGB, 0, 255, 0},
      {"/DeviceCMYK CS 0 0 1 0 SCN", true, TPdfColorSpace::csDeviceCMYK, 255, 255, 0},
  };
  for (const Case& c : cases) {
    MessageCapture messages;
    ColourWalk w = Walk(c.content);
    const TARGBColorByte& colour = c.stroke ? w.gc().StrokeColor : w.gc().FillColor;
    const TGenericColorSpace& space = c.stroke ? w.gc().StrokeColorSpace : w.gc().FillColorSpace;
    EXPECT_TRUE(Is(colour, 255, c.r, c.g, c.b)) << c.content;
    EXPECT_EQ(space.ColorSpace, c.family) << c.content;
    EXPECT_TRUE(messages.Texts().empty()) << c.content;
  }
}

TEST(ColourOperators, ColoursKeepTheAlphaOfTheGraphicsState) {
  ColourWalk w = Walk("/Half gs 1 0 0 RG 0.5 g /Spot cs 1 sc");
  EXPECT_TRUE(Is(w.gc().StrokeColor, 128, 255, 0, 0));
  EXPECT_TRUE(Is(w.gc().FillColor, 64, 0, 0, 255));
}

TEST(ColourOperators, SpacesFromTheResources) {
  // Selecting a space keeps the colour until the next colour operator.
  ColourWalk w = Walk("1 0 0 rg /Spot cs");
  EXPECT_EQ(w.gc().FillColorSpace.ColorSpace, TPdfColorSpace::csSeparation);
  EXPECT_TRUE(Is(w.gc().FillColor, 255, 255, 0, 0));
  w = Walk("/Alias cs 0.5 scn");
  EXPECT_EQ(w.gc().FillColorSpace.ColorSpace, TPdfColorSpace::csSeparation);
  EXPECT_TRUE(Is(w.gc().FillColor, 255, 128, 128, 255));
  // DeviceN: the first operand is the first colorant.
  w = Walk("/CM CS 0.2 0.7 SC");
  EXPECT_TRUE(Is(w.gc().StrokeColor, 255, 204, 77, 255));
}

TEST(ColourOperators, UnknownAndSelfReferringSpacesAreReported) {
  MessageCapture messages;
  ColourWalk w = Walk("0 0 1 rg /Nowhere cs 0.5 sc");
  EXPECT_TRUE(messages.Contains("ColorSpace Not Found : /Nowhere"));
  EXPECT_TRUE(messages.Contains("Cannot load Color source. Color space: "));
  EXPECT_TRUE(Is(w.gc().FillColor, 255, 0, 0, 255));
  for (const char* loop : {"/Loop1 cs", "/Self CS"}) {
    messages.Clear();
    Walk(loop);  // terminates
    EXPECT_FALSE(messages.Texts().empty()) << loop;
  }
}

TEST(ColourOperators, PatternNamesAndBaseColours) {
  ColourWalk w = Walk("/Pattern cs /P1 scn");
  EXPECT_EQ(w.gc().FillColorSpace.ColorSpace, TPdfColorSpace::csPattern);
  EXPECT_EQ(w.gc().FillPattern.FName, "/P1");
  EXPECT_TRUE(Is(w.gc().FillColor, 255, 0, 0, 0));
  w = Walk("/Pattern CS 1 0 0 /P2 SCN");
  EXPECT_EQ(w.gc().StrokePattern.FName, "/P2");
  EXPECT_TRUE(Is(w.gc().StrokeColor, 255, 255, 0, 0));
  // An uncoloured pattern's base colour is read in the pattern's underlying space.
  w = Walk("/UP cs 0.5 /P3 scn");
  EXPECT_EQ(w.gc().FillPattern.FName, "/P3");
  EXPECT_TRUE(Is(w.gc().FillColor, 255, 128, 128, 128));
}

using ColourRendering = RasterizerTest;

TEST_F(ColourRendering, FillsAndStrokesTakeTheirColours) {
  PageSetup setup;
  setup.resources = kResources;
  setup.contents = {"/Spot cs 1 sc 0 0 50 100 re f 0 1 0 RG 10 w 75 0 m 75 100 l S"};
  auto doc = MakePageDocument(setup);
  auto bmp = Render(*doc, {}, 100, 100);
  EXPECT_EQ(Probe(*bmp, 25, 50), kBlue);
  EXPECT_EQ(Probe(*bmp, 75, 50), kGreen);
  EXPECT_EQ(Probe(*bmp, 60, 50), kWhite);
}

}  // namespace
