// Forms composited as transparency groups: routing, blend modes, fill alpha, soft masks,
// coverage, clips and areas.
#include <gtest/gtest.h>

#include "platform/GdipProbe.h"
#include "render/GPMetafileRecorder.h"
#include "render/RasterizerFixture.h"
#include "support/MessageCapture.h"

namespace vxtest {
namespace {

using vx::gdip::ARGB;
constexpr ARGB kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

class TransparencyGroup : public RasterizerTest {
 protected:
  // The page (100 x 100 pt) at 72 dpi, with the form F (object 50) of these entries and content
  // and the graphics states of `states`.
  std::unique_ptr<vx::gdip::Bitmap> Draw(const std::string& content, const std::string& formEntries,
                                         const std::string& formContent, const std::string& states = "<< >>",
                                         const std::string& pageExtra = "") {
    PageSetup s;
    s.contents = {content};
    s.resources = "<< /XObject << /F 50 0 R >> /ExtGState " + states + " >>";
    s.streams[50] = {"/Type /XObject /Subtype /Form " + formEntries, formContent};
    s.streams[60] = {"/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >>",
                     "0 g 0 0 50 100 re f"};
    s.streams[61] = {"/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >>",
                     "1 g 50 0 50 100 re f"};
    s.pageExtra = pageExtra;
    doc = MakePageDocument(s);
    return Render(*doc, {});
  }
  std::unique_ptr<vx::TPDFDocument> doc;
};

const std::string kGroup = "/BBox [0 0 100 100] /Group << /S /Transparency >>";

TEST_F(TransparencyGroup, GroupOnWhiteAndFillAlphaOverABackdrop) {
  // Opaque content replaces the white page.
  auto bmp = Draw("/F Do", kGroup, "0 0 1 rg 10 10 80 80 re f");
  EXPECT_EQ(Probe(*bmp, 50, 50), kBlue);
  EXPECT_EQ(Probe(*bmp, 5, 5), kWhite);
  // At fill alpha 128 the group lies half way over the red backdrop, and over white too.
  bmp = Draw("1 0 0 rg 0 0 50 100 re f /A gs /F Do", kGroup, "0 0 1 rg 10 10 80 80 re f", "<< /A << /ca 0.5 >> >>");
  EXPECT_TRUE(Near(Probe(*bmp, 30, 50), 0xFF7F0080u, 2));
  EXPECT_TRUE(Near(Probe(*bmp, 70, 50), 0xFF7F7FFFu, 2));
  EXPECT_EQ(Probe(*bmp, 5, 5), kRed);
  // The alpha is the group's: its content is drawn opaque first, not faded twice.
  bmp = Draw("/A gs /F Do", kGroup, "0 0 1 rg 10 10 40 80 re f 0 0 1 rg 30 10 40 80 re f",
             "<< /A << /ca 0.5 >> >>");
  EXPECT_EQ(Probe(*bmp, 40, 50), Probe(*bmp, 20, 50));
}

TEST_F(TransparencyGroup, WhiteContentCountsAsPainted) {
  // A page group composites every form: white on the grey page stays white.
  auto bmp = Draw("0.5 g 0 0 100 100 re f /F Do", "/BBox [0 0 100 100]", "1 g 20 20 60 60 re f", "<< >>",
                  "/Group << /S /Transparency >>");
  EXPECT_EQ(Probe(*bmp, 50, 50), kWhite);
  EXPECT_TRUE(Near(Probe(*bmp, 10, 10), 0xFF808080u, 1));
}

TEST_F(TransparencyGroup, BlendModesReachForms) {
  const std::string states = "<< /M << /BM /Multiply >> /D << /BM /Difference >> >>";
  // Multiply in a non-isolated group darkens the grey only where it painted.
  auto bmp = Draw("0.5 g 0 0 100 100 re f /M gs /F Do",
                  "/BBox [0 0 100 100] /Group << /S /Transparency /I false >>", "0.5 g 0 0 50 100 re f", states);
  EXPECT_TRUE(Near(Probe(*bmp, 25, 50), 0xFF404040u, 1));
  EXPECT_TRUE(Near(Probe(*bmp, 75, 50), 0xFF808080u, 1));
  // A form without a group under Difference is composited as well; white inverts.
  bmp = Draw("1 0 0 rg 0 0 100 100 re f /D gs /F Do", "/BBox [0 0 100 100]", "1 g 0 0 50 100 re f", states);
  EXPECT_EQ(Probe(*bmp, 25, 50), 0xFF00FFFFu);
  EXPECT_EQ(Probe(*bmp, 75, 50), kRed);
}

TEST_F(TransparencyGroup, BlendModesReachWhatIsPaintedDirectly) {
  const std::string states = "<< /M << /BM /Multiply >> /D << /BM /Difference >> >>";
  // A path: white under Difference inverts the red; where it does not paint the red stays.
  auto bmp = Draw("1 0 0 rg 0 0 100 100 re f /D gs 1 g 0 0 50 100 re f", kGroup, "", states);
  EXPECT_EQ(Probe(*bmp, 25, 50), 0xFF00FFFFu);
  EXPECT_EQ(Probe(*bmp, 75, 50), kRed);
  // A stroke under Multiply darkens the grey it crosses.
  bmp = Draw("0.5 g 0 0 100 100 re f /M gs 0.5 G 10 w 50 0 m 50 100 l S", kGroup, "", states);
  EXPECT_TRUE(Near(Probe(*bmp, 50, 50), 0xFF404040u, 1));
  EXPECT_TRUE(Near(Probe(*bmp, 20, 50), 0xFF808080u, 1));
  // A shading under Difference: the white end inverts the red, the black end leaves it.
  PageSetup s;
  s.contents = {"1 0 0 rg 0 0 100 100 re f /D gs /Sh sh"};
  s.resources = "<< /ExtGState " + states +
                " /Shading << /Sh << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0] /Extend [true true]"
                " /Function << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> >> >> >>";
  doc = MakePageDocument(s);
  bmp = Render(*doc, {});
  EXPECT_TRUE(Near(Probe(*bmp, 1, 50), 0xFF00FFFFu, 8));
  EXPECT_TRUE(Near(Probe(*bmp, 98, 50), kRed, 8));
}

TEST_F(TransparencyGroup, SoftMasks) {
  const std::string states =
      "<< /L << /SMask << /S /Luminosity /G 61 0 R >> >> /A << /SMask << /S /Alpha /G 60 0 R >> >>"
      " /H << /ca 0.5 /SMask << /S /Alpha /G 60 0 R >> >> >>";
  // The luminosity mask is white over the right half, on its black ground elsewhere.
  auto bmp = Draw("/L gs /F Do", kGroup, "0 0 1 rg 0 0 100 100 re f", states);
  EXPECT_EQ(Probe(*bmp, 25, 50), kWhite);
  EXPECT_TRUE(Near(Probe(*bmp, 75, 50), kBlue, 1));
  // The alpha mask lets the form through where the mask's form painted.
  bmp = Draw("/A gs /F Do", kGroup, "0 0 1 rg 0 0 100 100 re f", states);
  EXPECT_TRUE(Near(Probe(*bmp, 25, 50), kBlue, 1));
  EXPECT_EQ(Probe(*bmp, 75, 50), kWhite);
  // The fill alpha weighs the masked group too.
  bmp = Draw("/H gs /F Do", kGroup, "0 0 1 rg 0 0 100 100 re f", states);
  EXPECT_TRUE(Near(Probe(*bmp, 25, 50), 0xFF7F7FFFu, 2));
  EXPECT_EQ(Probe(*bmp, 75, 50), kWhite);
  // A form without a group is masked as well.
  bmp = Draw("/L gs /F Do", "/BBox [0 0 100 100]", "0 0 1 rg 0 0 100 100 re f", states);
  EXPECT_EQ(Probe(*bmp, 25, 50), kWhite);
  EXPECT_TRUE(Near(Probe(*bmp, 75, 50), kBlue, 1));
}

TEST_F(TransparencyGroup, SoftMasksOnWhatIsPaintedDirectly) {
  const std::string states =
      "<< /L << /SMask << /S /Luminosity /G 61 0 R >> >> /A << /SMask << /S /Alpha /G 60 0 R >> >> >>";
  // A path under the luminosity mask shows on the right only, over the red.
  auto bmp = Draw("1 0 0 rg 0 0 100 100 re f /L gs 0 0 1 rg 0 0 100 100 re f", kGroup, "", states);
  EXPECT_EQ(Probe(*bmp, 25, 50), kRed);
  EXPECT_TRUE(Near(Probe(*bmp, 75, 50), kBlue, 1));
  // The mask stays in the space it was set in when the CTM moves on.
  bmp = Draw("/L gs 1 0 0 1 -50 0 cm 0 0 1 rg 0 0 100 100 re f", kGroup, "", states);
  EXPECT_EQ(Probe(*bmp, 25, 50), kWhite);
  EXPECT_EQ(Probe(*bmp, 75, 50), kWhite);
  // A mask without a group masks nothing.
  bmp = Draw("/N gs 0 0 1 rg 0 0 100 100 re f", kGroup, "", "<< /N << /SMask << /S /Luminosity >> >> >>");
  EXPECT_EQ(Probe(*bmp, 25, 50), kBlue);
  // A mask group that paints under its own mask ends where its walk would re-enter itself.
  PageSetup s;
  s.contents = {"/S gs 0 0 1 rg 0 0 100 100 re f"};
  s.resources = "<< /ExtGState << /S 70 0 R >> >>";
  s.objects[70] = "<< /SMask << /S /Alpha /G 71 0 R >> >>";
  s.streams[71] = {"/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >>"
                   " /Resources << /ExtGState << /S 70 0 R >> >>",
                   "/S gs 0 g 0 0 50 100 re f"};
  doc = MakePageDocument(s);
  bmp = Render(*doc, {});
  EXPECT_EQ(Probe(*bmp, 75, 50), kWhite);
  // `Q` ends the mask: what follows is painted whole.
  bmp = Draw("q /L gs Q 0 0 1 rg 0 0 100 100 re f", kGroup, "", states);
  EXPECT_EQ(Probe(*bmp, 25, 50), kBlue);
}

TEST_F(TransparencyGroup, LuminosityMaskBackdrop) {
  const std::string states = "<< /W << /SMask << /S /Luminosity /G 60 0 R /BC [1] >> >>"
                             " /R << /SMask << /S /Luminosity /G 60 0 R /BC [1 1 1] >> >>"
                             " /K << /SMask << /S /Luminosity /G 60 0 R /BC [0 0 0 1] >> >> >>";
  const std::string paint = "0 0 1 rg 0 0 100 100 re f";
  // Mask group 60 paints black on the left; the white backdrop colour shows on the right, in
  // the group's bounding box and beyond it alike.
  for (const char* name : {"/W", "/R"}) {
    auto bmp = Draw(std::string(name) + " gs " + paint, kGroup, "", states);
    EXPECT_EQ(Probe(*bmp, 25, 50), kWhite) << name;
    EXPECT_TRUE(Near(Probe(*bmp, 75, 50), kBlue, 1)) << name;
    bmp = Draw(std::string(name) + " gs 1 0 0 1 0 -50 cm " + paint, kGroup, "", states);
    EXPECT_TRUE(Near(Probe(*bmp, 75, 75), kBlue, 1)) << name;
  }
  // A black backdrop colour hides what the group leaves unpainted.
  auto bmp = Draw("/K gs " + paint, kGroup, "", states);
  EXPECT_EQ(Probe(*bmp, 25, 50), kWhite);
  EXPECT_EQ(Probe(*bmp, 75, 50), kWhite);
}

TEST_F(TransparencyGroup, KnockoutGroupsBlendEachObjectWithTheirInitialBackdrop) {
  const std::string multiply = " /Resources << /ExtGState << /M << /BM /Multiply >> >> >>";
  const std::string content = "1 0 0 rg 0 0 60 100 re f /M gs 0 1 0 rg 40 0 60 100 re f";
  // Green multiplied over red is black; in a knockout group it meets the transparent start.
  auto bmp = Draw("/F Do", "/BBox [0 0 100 100] /Group << /S /Transparency >>" + multiply, content);
  EXPECT_EQ(Probe(*bmp, 50, 50), 0xFF000000u);
  bmp = Draw("/F Do", "/BBox [0 0 100 100] /Group << /S /Transparency /K true >>" + multiply, content);
  EXPECT_EQ(Probe(*bmp, 50, 50), kGreen);
  EXPECT_EQ(Probe(*bmp, 20, 50), kRed);
  // A non-isolated knockout group's objects blend with what lay below the group: yellow under
  // Difference over the grey page, not over the red before it.
  bmp = Draw("0.5 g 0 0 100 100 re f /F Do",
             "/BBox [0 0 100 100] /Group << /S /Transparency /K true /I false >>"
             " /Resources << /ExtGState << /D << /BM /Difference >> >> >>",
             "1 0 0 rg 0 0 60 100 re f /D gs 1 1 0 rg 40 0 60 100 re f");
  EXPECT_TRUE(Near(Probe(*bmp, 50, 50), 0xFF7F7F80u, 1));
  EXPECT_EQ(Probe(*bmp, 20, 50), kRed);
  // A non-isolated group in a knockout group starts from the knockout group's initial backdrop,
  // not from the blue below it.
  PageSetup s;
  s.contents = {"0 0 1 rg 0 0 100 100 re f /K Do"};
  s.resources = "<< /XObject << /K 50 0 R >> >>";
  s.streams[50] = {"/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /K true >>"
                   " /Resources << /XObject << /In 51 0 R >> >>",
                   "/In Do"};
  s.streams[51] = {"/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /I false >>" +
                       multiply,
                   content};
  doc = MakePageDocument(s);
  bmp = Render(*doc, {});
  EXPECT_EQ(Probe(*bmp, 20, 50), kRed);
  EXPECT_EQ(Probe(*bmp, 50, 50), 0xFF000000u);
  EXPECT_EQ(Probe(*bmp, 90, 50), kGreen);
}

TEST_F(TransparencyGroup, AClipTheGroupLeavesBehindEndsWithIt) {
  auto bmp = Draw("1 0 0 rg 0 0 100 100 re f /F Do 0 1 0 rg 60 60 30 30 re f", kGroup,
                  "0 0 10 10 re W n 0 0 1 rg 0 0 100 100 re f");
  EXPECT_EQ(Probe(*bmp, 5, 95), kBlue);
  EXPECT_EQ(Probe(*bmp, 50, 50), kRed);
  EXPECT_EQ(Probe(*bmp, 75, 25), kGreen);
}

TEST_F(TransparencyGroup, AreasOfHugeTurnedAndTinyBoxes) {
  // An "infinite" box composites what is visible.
  auto bmp = Draw("/F Do", "/BBox [-1e6 -1e6 1e6 1e6] /Group << /S /Transparency >>", "0 0 1 rg 10 10 80 80 re f");
  EXPECT_EQ(Probe(*bmp, 50, 50), kBlue);
  // A box turned by 45 degrees is drawn whole.
  bmp = Draw("q 0.7071 0.7071 -0.7071 0.7071 50 10 cm /F Do Q", "/BBox [0 0 50 50] /Group << /S /Transparency >>",
             "0 0 1 rg 0 0 50 50 re f");
  EXPECT_EQ(Probe(*bmp, 50, 50), kBlue);
  EXPECT_EQ(Probe(*bmp, 30, 55), kBlue);
  EXPECT_EQ(Probe(*bmp, 70, 55), kBlue);
  // Less than a pixel across: not drawn.
  bmp = Draw("/F Do", "/BBox [0 0 0.5 100] /Group << /S /Transparency >>", "0 0 1 rg 0 0 100 100 re f");
  EXPECT_EQ(Probe(*bmp, 0, 50), kWhite);
}

TEST_F(TransparencyGroup, NestedGroupsEndAtTheDepthLimit) {
  MessageCapture messages;
  auto bmp = Draw("/F Do", kGroup + " /Resources << /XObject << /F 50 0 R >> >>", "0 0 1 rg 10 10 80 80 re f /F Do");
  EXPECT_EQ(Probe(*bmp, 50, 50), kBlue);
  EXPECT_TRUE(messages.Contains("Content drawn from within itself"));
  // A chain of 100 full-page groups: the outer ones composite, the walk stops at its depth.
  PageSetup s;
  s.contents = {"/N Do"};
  s.resources = "<< /XObject << /N 50 0 R >> >>";
  for (int i = 0; i < 100; ++i)
    s.streams[50 + i] = {kGroup + " /Type /XObject /Subtype /Form /Resources << /XObject << /N " + std::to_string(51 + i) +
                             " 0 R >> >>",
                         i == 0 ? "0 0 1 rg 0 0 100 100 re f /N Do" : "/N Do"};
  doc = MakePageDocument(s);
  messages.Clear();
  bmp = Render(*doc, {});
  EXPECT_EQ(Probe(*bmp, 50, 50), kBlue);
  EXPECT_TRUE(messages.Contains("Content nested too deeply: drawing skipped"));
}

TEST_F(TransparencyGroup, AMetafileBeingRecordedGetsTheGroupNotABlackBox) {
  PageSetup s;
  s.contents = {"1 0 0 rg 0 0 100 100 re f /M gs /F Do"};
  s.resources = "<< /XObject << /F 50 0 R >> /ExtGState << /M << /BM /Multiply >> >> >>";
  s.streams[50] = {"/Type /XObject /Subtype /Form " + kGroup, "0 0 1 rg 0 0 50 100 re f"};
  doc = MakePageDocument(s);
  vx::TGPMetafileRecorder rec(vx::TGPRectF(0, 0, 100, 100), vx::gdip::EmfTypeEmfPlusDual);
  {
    vx::TPostScriptRasterizer r(doc.get(), vx::TRasterizerMode::rmRendering);
    r.FGPFlateImage = &rec;
    r.FDestination = vx::TRasterizerDestLog::rdlGpFlateImage;
    r.FDestinationDevice = vx::TRasterizerDestDev::rddForScreen;
    r.ProcessCurrentPage(1, false);
  }
  vx::gdip::Bitmap bmp(100, 100, vx::gdip::PixelFormat32bppPARGB);
  {
    vx::gdip::Graphics g(&bmp);
    g.Clear(vx::gdip::Color(kWhite));
    g.DrawImage(&rec, vx::gdip::RectF(0, 0, 100, 100), 0, 0, 100, 100, vx::gdip::UnitPixel);
  }
  EXPECT_EQ(Probe(bmp, 25, 50), kBlue);  // unblended: the backdrop cannot be read back
  EXPECT_EQ(Probe(bmp, 75, 50), kRed);
}

}  // namespace
}  // namespace vxtest
