// Marked content and optional content: hidden groups are skipped for their device.
#include <gtest/gtest.h>

#include "support/MessageCapture.h"
#include "tests/platform/GdipProbe.h"
#include "tests/render/RasterizerFixture.h"

using namespace vx;
using namespace vxtest;

namespace {

using OptionalContent = RasterizerTest;

// Group 50 is hidden on screen and printed; group 51 is shown everywhere.
PageSetup LayeredPage(const std::string& content) {
  PageSetup setup;
  setup.contents = {content};
  setup.catalogExtra = "/OCProperties << /OCGs [50 0 R 51 0 R] /D << >> >>";
  setup.objects[50] =
      "<< /Type /OCG /Name (Hidden) /Usage << /View << /ViewState /OFF >> /Print << /PrintState /ON >> >> >>";
  setup.objects[51] = "<< /Type /OCG /Name (Shown) >>";
  setup.resources = "<< /Properties << /oc1 50 0 R /oc2 51 0 R /direct << /Type /OCG >> >> >>";
  return setup;
}

TEST_F(OptionalContent, HiddenGroupIsSkippedOnScreenOnly) {
  const std::string content =
      "/OC /oc1 BDC 1 0 0 rg 0 0 50 100 re f EMC "
      "/OC /oc2 BDC 0 0 1 rg 50 0 50 100 re f EMC";
  struct Case {
    TRasterizerDestDev device;
    gdip::ARGB left;
  };
  const Case cases[] = {
      {TRasterizerDestDev::rddForScreen, kWhite},
      {TRasterizerDestDev::rddDontCare, kRed},
      {TRasterizerDestDev::rddForPrinter, kRed},
  };
  for (const Case& c : cases) {
    auto doc = MakePageDocument(LayeredPage(content));
    RenderOptions o;
    o.device = c.device;
    auto bmp = Render(*doc, o, 100, 100);
    if (c.device == TRasterizerDestDev::rddForPrinter) {
      EXPECT_EQ(Probe(*bmp, 25, 50), kRed);  // a printer page keeps its own background
    } else {
      EXPECT_EQ(Probe(*bmp, 25, 50), c.left) << int(c.device);
    }
    EXPECT_EQ(Probe(*bmp, 75, 50), kBlue) << int(c.device);
  }
}

TEST_F(OptionalContent, SkipEndsAtTheMatchingEndOfMarkedContent) {
  // Marked content nested in the hidden section stays hidden; what follows the section is drawn.
  const std::string content =
      "/OC /oc1 BDC /Span BMC 1 0 0 rg 0 0 50 50 re f EMC /P << /MCID 1 >> BDC EMC "
      "0 0 1 rg 50 50 50 50 re f EMC "
      "0 1 0 rg 0 50 50 50 re f";
  auto doc = MakePageDocument(LayeredPage(content));
  MessageCapture messages;
  auto bmp = Render(*doc, {}, 100, 100);
  EXPECT_EQ(Probe(*bmp, 25, 75), kWhite);
  EXPECT_EQ(Probe(*bmp, 75, 25), kWhite);
  EXPECT_EQ(Probe(*bmp, 25, 25), kGreen);
  EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(OptionalContent, SkipPassesOverInlineImageData) {
  // An unbalanced parenthesis in the image data does not swallow the rest of the page, and the
  // EMC inside the data does not end the section.
  const std::string content =
      "/OC /oc1 BDC BI /W 4 /H 1 /BPC 8 /CS /G ID (EMC EI 1 0 0 rg 0 0 100 100 re f EMC "
      "0 0 1 rg 0 0 10 10 re f";
  auto doc = MakePageDocument(LayeredPage(content));
  MessageCapture messages;
  auto bmp = Render(*doc, {}, 100, 100);
  EXPECT_EQ(Probe(*bmp, 50, 50), kWhite);
  EXPECT_EQ(Probe(*bmp, 5, 95), kBlue);
  EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(OptionalContent, WhatIsNotAGroupIsShown) {
  // Direct properties, unknown names, other tags, inline property dictionaries.
  for (const char* props : {"/OC /direct BDC", "/OC /nope BDC", "/Layer /oc1 BDC", "/OC << /Type /OCMD >> BDC"}) {
    auto doc = MakePageDocument(LayeredPage(std::string(props) + " 1 0 0 rg 0 0 100 100 re f EMC"));
    MessageCapture messages;
    auto bmp = Render(*doc, {}, 100, 100);
    EXPECT_EQ(Probe(*bmp, 50, 50), kRed) << props;
    EXPECT_TRUE(messages.Texts().empty()) << props;
  }
}

TEST_F(OptionalContent, HiddenContentIsNotInterpretedInExtraction) {
  auto doc = MakePageDocument(LayeredPage("/OC /oc1 BDC 5 w 1 2 EMC 3 4 m"));
  MessageCapture messages;
  TPostScriptRasterizer r(doc.get(), TRasterizerMode::rmTextExtraction);
  r.FDestinationDevice = TRasterizerDestDev::rddForScreen;
  r.ProcessCurrentPage(1, false);
  EXPECT_EQ(r.FGraphicsConfiguration.LineWidth, 1);
  EXPECT_EQ(r.FGraphicsConfiguration.X, 3);
  EXPECT_EQ(r.FOptionalContentName, "/oc1");
  EXPECT_TRUE(messages.Texts().empty());

  // A form's own /Properties name its groups too.
  TPDFDictionary* formResources = AsDictionary(doc->ParseObject("<< /Properties << /f1 50 0 R >> >>"));
  r.ProcessData("/OC /f1 BDC 7 w EMC", false, formResources, IdentityMatrix, nullptr, false);
  EXPECT_EQ(r.FGraphicsConfiguration.LineWidth, 1);
  r.FDestinationDevice = TRasterizerDestDev::rddDontCare;
  r.ProcessData("/OC /f1 BDC 7 w EMC", false, formResources, IdentityMatrix, nullptr, false);
  EXPECT_EQ(r.FGraphicsConfiguration.LineWidth, 7);
}

}  // namespace

namespace {

TEST_F(OptionalContent, KnownImageSizeEndsHiddenImageData) {
  // 6 bytes of gray samples that hold " EI " and an unbalanced parenthesis: the size the
  // dictionary gives ends the data, in hidden content and in a plain walk alike.
  const std::string image = "BI /W 3 /H 2 /BPC 8 /CS /G ID ( EI (\nEI ";
  for (const std::string& content :
       {"/OC /oc1 BDC " + image + "1 0 0 rg 0 0 100 100 re f EMC 0 0 1 rg 0 0 10 10 re f",
        "/OC /oc2 BDC " + image + "EMC 0 0 1 rg 0 0 10 10 re f",
        std::string("/OC /oc1 BDC BI /W 2 /H 1 /F /AHx ID 4142> EI EMC 0 0 1 rg 0 0 10 10 re f")}) {
    auto doc = MakePageDocument(LayeredPage(content));
    MessageCapture messages;
    auto bmp = Render(*doc, {}, 100, 100);
    EXPECT_EQ(Probe(*bmp, 50, 50), kWhite) << content;
    EXPECT_EQ(Probe(*bmp, 5, 95), kBlue) << content;
    EXPECT_TRUE(messages.Texts().empty()) << content;
  }
}

}  // namespace
