// The text operators in extraction and rendering walks: positions, spacing, font selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "fonts/InstalledCFFRasterizer.h"
#include "fonts/uFont.h"
#include "platform/gdiplus/Bitmap.h"
#include "render/RasterizerFixture.h"

namespace {

using namespace vx;
using vxtest::PageSetup;

constexpr const char* kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
constexpr const char* kCourier = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>";

struct Extracted {
  TTextRecordArray words;
  int32_t fontCount = 0;
};

Extracted Extract(const PageSetup& setup) {
  auto doc = vxtest::MakePageDocument(setup);
  TFonts fonts(doc.get());
  TPostScriptRasterizer r(doc.get(), TRasterizerMode::rmTextExtraction);
  r.FFonts = &fonts;
  r.ProcessCurrentPage(1, false);
  return {r.FNativeTextRecord.TakeRecords(), fonts.GetFontCount()};
}

PageSetup HelveticaPage(std::string content) {
  PageSetup s;
  s.mediaBox = "[0 0 200 100]";
  s.resources = "<< /Font << /F1 50 0 R /F2 51 0 R >> >>";
  s.objects[50] = kHelvetica;
  s.objects[51] = kCourier;
  s.contents = {std::move(content)};
  return s;
}

std::vector<std::u16string> Texts(const TTextRecordArray& words) {
  std::vector<std::u16string> out;
  for (const auto& w : words) out.push_back(w.Word);
  return out;
}

TEST(TextOperators, ArrayDisplacementsAndTheTextMatrixMove) {
  // A 667 + B at 667 + 500 glyph units: at size 10, B starts 11.67 after A; C follows the move
  // of 10 x (667 + 500 + 667) / 1000 = 18.34.
  const Extracted e = Extract(HelveticaPage("BT /F1 10 Tf 20 50 Td [(A) -500 (B)] TJ (C) Tj ET"));
  ASSERT_EQ(Texts(e.words), (std::vector<std::u16string>{u"A", u"BC"}));
  EXPECT_NEAR(e.words[0].TopLeft.X, 20, 1e-4);
  EXPECT_NEAR(e.words[1].TopLeft.X, 31.67, 1e-3);
  EXPECT_NEAR(e.words[1].TopRight.X, 20 + 18.34 + 7.22, 1e-3);
  // Lower edge at the descent (-207), upper edge at the ascent (718).
  EXPECT_NEAR(e.words[0].TopLeft.Y, 50 - 2.07, 1e-3);
  EXPECT_NEAR(e.words[0].BottomLeft.Y, 50 + 7.18, 1e-3);
  EXPECT_FLOAT_EQ(e.words[0].TextSize, 10);
  EXPECT_EQ(e.words[0].FontName, u"Arial");
}

TEST(TextOperators, HorizontalScalingMovesTheTextMatrixToo) {
  // At Tz 50 "AB" is 6.67 wide; "CD" must start where it ends and join it.
  const Extracted e = Extract(HelveticaPage("BT /F1 10 Tf 50 Tz 20 50 Td (AB) Tj (CD) Tj ET"));
  ASSERT_EQ(Texts(e.words), (std::vector<std::u16string>{u"ABCD"}));
  EXPECT_NEAR(e.words[0].TopRight.X, 20 + 0.5 * 10 * (667 + 667 + 722 + 722) / 1000.0, 1e-3);
}

TEST(TextOperators, BlanksSplitRunsAndSpacingApplies) {
  // Word spacing 2 at size 10 adds 200 glyph units to the blank; Tc 1 adds 100 to each glyph.
  const Extracted e = Extract(HelveticaPage("BT /F1 10 Tf 2 Tw 1 Tc 0 50 Td (A B) Tj ET"));
  ASSERT_EQ(Texts(e.words), (std::vector<std::u16string>{u"A", u"B"}));
  EXPECT_NEAR(e.words[1].TopLeft.X, (667 + 100 + 278 + 200 + 100) / 100.0, 1e-3);
}

TEST(TextOperators, QuoteOperatorsMoveToTheNextLine) {
  const Extracted e = Extract(HelveticaPage("BT /F1 10 Tf 12 TL 0 80 Td (one) Tj (two) ' 3 1 (three) \" (four) Tj ET"));
  ASSERT_EQ(Texts(e.words), (std::vector<std::u16string>{u"one", u"two", u"threefour"}));
  EXPECT_NEAR(e.words[1].TopLeft.Y, 68 - 2.07, 1e-3);
  EXPECT_NEAR(e.words[2].TopLeft.Y, 56 - 2.07, 1e-3);
  // `"` set Tc 1: each glyph of "three" is 100 glyph units wider.
  EXPECT_NEAR(e.words[2].TopLeft.X, 0, 1e-4);
}

TEST(TextOperators, TextSizeZeroShowsNothingAndTDSetsTheLeading) {
  const Extracted e = Extract(HelveticaPage("BT /F1 0 Tf 0 50 Td (hidden) Tj /F1 10 Tf 0 -14 TD (a) Tj T* (b) Tj ET"));
  ASSERT_EQ(Texts(e.words), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_NEAR(e.words[0].TopLeft.Y - e.words[1].TopLeft.Y, 14, 1e-3);
}

TEST(TextOperators, FontSelection) {
  // A missing font draws with the generic font; F2 after it is Courier; F1 is found again.
  const Extracted e = Extract(HelveticaPage("BT /F9 10 Tf 0 80 Td (a) Tj /F2 10 Tf 0 -20 Td (b) Tj "
                                           "/F9 10 Tf 0 -20 Td (c) Tj /F2 10 Tf 0 -20 Td (d) Tj ET"));
  ASSERT_EQ(e.words.size(), 4u);
  EXPECT_EQ(e.words[0].FontName, u"Arial");
  EXPECT_EQ(e.words[1].FontName, u"CourierNew");
  EXPECT_EQ(e.words[2].FontName, u"Arial");
  EXPECT_EQ(e.words[3].FontName, u"CourierNew");
}

TEST(TextOperators, OneFontNameInTwoResourceDictionariesNamesTwoFonts) {
  // As a form with its own /F1 runs inside the page: each walk finds the font of its resources.
  PageSetup s = HelveticaPage("");
  s.resources = "<< /Font << /F1 50 0 R >> >>";
  s.objects[70] = "<< /Font << /F1 51 0 R >> >>";
  auto doc = vxtest::MakePageDocument(s);
  TFonts fonts(doc.get());
  TPostScriptRasterizer r(doc.get(), TRasterizerMode::rmTextExtraction);
  r.FFonts = &fonts;
  auto* page = AsDictionary(doc->ResolveReference(3, 0));
  auto* pageRes = AsDictionary(page->FindValueByKeyName("Resources", true));
  auto* formRes = AsDictionary(doc->ResolveReference(70, 0));
  ASSERT_TRUE(pageRes && formRes);
  r.ProcessData("BT /F1 10 Tf 0 80 Td (page) Tj ET", false, pageRes, IdentityMatrix, nullptr, false);
  r.ProcessData("BT /F1 10 Tf 0 60 Td (form) Tj ET", false, formRes, IdentityMatrix, nullptr, false);
  r.ProcessData("BT /F1 10 Tf 0 40 Td (again) Tj ET", false, pageRes, IdentityMatrix, nullptr, false);
  const TTextRecordArray& w = r.FNativeTextRecord.Records();
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].FontName, u"Arial");
  EXPECT_EQ(w[1].FontName, u"CourierNew");
  EXPECT_EQ(w[2].FontName, u"Arial");
}

TEST(TextOperators, DirectFontDictionariesLoadOnce) {
  // Blanks part the words: touching runs of two fonts would make one word.
  PageSetup s =
      HelveticaPage("BT /F1 10 Tf 0 80 Td (a ) Tj /F2 10 Tf (b ) Tj /F1 10 Tf (c ) Tj /F2 10 Tf (d) Tj ET");
  s.resources = std::string("<< /Font << /F1 ") + kHelvetica + " /F2 " + kCourier + " >> >>";
  const Extracted e = Extract(s);
  ASSERT_EQ(e.words.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(e.words[i].FontName, i % 2 ? u"CourierNew" : u"Arial") << i;
  EXPECT_EQ(e.fontCount, 2);
}

// A page whose font F1 is an Identity-H Type 0 font with this ToUnicode text over a CIDFontType2
// with DW 500 and these widths.
PageSetup ToUnicodePage(std::string Content, std::string ToUnicode, std::string W = "[]") {
  PageSetup s = HelveticaPage(std::move(Content));
  s.resources = "<< /Font << /F1 52 0 R >> >>";
  s.objects[52] = "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /DescendantFonts [53 0 R] "
                  "/ToUnicode 54 0 R >>";
  s.objects[53] = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /X /DW 500 /W " + W +
                  " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> >>";
  s.streams[54] = {"", std::move(ToUnicode)};
  return s;
}

TEST(TextOperators, CompositeFontWithToUnicode) {
  PageSetup s = ToUnicodePage("BT /F1 10 Tf 0 50 Td <00410042> Tj ET",
                              "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                              "2 beginbfchar <0041> <0066> <0042> <FB01> endbfchar",
                              "[65 [600]]");
  const Extracted e = Extract(s);
  ASSERT_EQ(e.words.size(), 1u);
  EXPECT_EQ(e.words[0].Word, u"f\uFB01");
  EXPECT_NEAR(e.words[0].TopRight.X, 10 * (600 + 500) / 1000.0, 1e-3);
}

TEST(TextOperators, ToUnicodeTextsOfSeveralUnitsExtractWhole) {
  // A ligature, a character outside the BMP (a surrogate pair) and a ligature range.
  const PageSetup s = ToUnicodePage(
      "BT /F1 10 Tf 0 50 Td <0001000200030011> Tj ET",
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
      "3 beginbfchar\n<0001> <00660069>\n<0002> <D835DC00>\n<0003> <0041>\nendbfchar\n"
      "1 beginbfrange\n<0010> <0011> <00660066>\nendbfrange\n");
  const Extracted e = Extract(s);
  ASSERT_EQ(e.words.size(), 1u);
  EXPECT_EQ(e.words[0].Word, u"fi\U0001D400Afg");
}

TEST(TextOperators, SimpleFontsExtractThroughToUnicode) {
  // Codes 1 and 2 of a subset font with no useful glyph names come out as their ToUnicode text.
  PageSetup s = HelveticaPage("BT /F1 10 Tf 0 50 Td <0102> Tj (A) Tj ET");
  s.resources = "<< /Font << /F1 52 0 R >> >>";
  s.objects[52] = "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Sub /FirstChar 1 /LastChar 2 "
                  "/Widths [500 500] /Encoding << /Differences [1 /g7 /g9] >> /ToUnicode 54 0 R >>";
  s.streams[54] = {"", "1 begincodespacerange <00> <FF> endcodespacerange\n"
                       "1 beginbfrange <01> <02> <2022> endbfrange"};
  const Extracted e = Extract(s);
  ASSERT_EQ(e.words.size(), 1u);
  EXPECT_EQ(e.words[0].Word, u"\u2022\u2023A");
}

TEST(TextOperators, EmbeddedEncodingCMapsMapCodesToCIDs) {
  // Codes 0x41, 0x42 are CIDs 10, 11 by the embedded CMap; their widths are those of the CIDs.
  PageSetup s = HelveticaPage("BT /F1 10 Tf 0 50 Td <00410042> Tj ET");
  s.resources = "<< /Font << /F1 52 0 R >> >>";
  s.objects[52] = "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding 55 0 R /DescendantFonts [53 0 R] >>";
  s.objects[53] = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /X /DW 1000 /W [10 [300 400]] >>";
  s.streams[55] = {"/Type /CMap", "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                                  "1 begincidrange <0041> <0042> 10 endcidrange"};
  const Extracted e = Extract(s);
  ASSERT_EQ(e.words.size(), 1u);
  EXPECT_NEAR(e.words[0].TopRight.X, 10 * (300 + 400) / 1000.0, 1e-4);
}

TEST(TextOperators, OneByteEncodingCMapsReadOneByteCodes) {
  // The embedded CMap's one-byte code space holds although the ToUnicode writes 4-digit text.
  PageSetup s = HelveticaPage("BT /F1 10 Tf 0 50 Td <4142> Tj ET");
  s.resources = "<< /Font << /F1 52 0 R >> >>";
  s.objects[52] = "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding 55 0 R /DescendantFonts [53 0 R] "
                  "/ToUnicode 54 0 R >>";
  s.objects[53] = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /X /DW 1000 /W [1 [300 400]] >>";
  s.streams[54] = {"", "1 begincodespacerange <00> <FF> endcodespacerange\n"
                       "2 beginbfchar <41> <0048> <42> <0069> endbfchar"};
  s.streams[55] = {"/Type /CMap", "1 begincodespacerange <00> <5c> endcodespacerange\n"
                                  "1 begincidrange <41> <42> 1 endcidrange"};
  const Extracted e = Extract(s);
  ASSERT_EQ(e.words.size(), 1u);
  EXPECT_EQ(e.words[0].Word, u"Hi");
  EXPECT_NEAR(e.words[0].TopRight.X, 10 * (300 + 400) / 1000.0, 1e-4);
}

TEST(TextOperators, TypeZeroFontsDoNotRecurse) {
  PageSetup s = HelveticaPage("BT /F1 10 Tf 0 50 Td (a) Tj ET");
  s.resources = "<< /Font << /F1 52 0 R >> >>";
  s.objects[52] = "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /DescendantFonts [52 0 R] >>";
  const Extracted e = Extract(s);
  ASSERT_EQ(e.words.size(), 1u);
  EXPECT_EQ(e.words[0].FontName, u"Arial");  // the generic font
}

class TextRendering : public vxtest::RasterizerTest {
 protected:
  // Grey value of pixel (x, y) of a 200 x 100 page rendered at 72 dpi.
  static int Grey(vx::gdip::Bitmap& b, int x, int y) {
    vx::gdip::Color c;
    b.GetPixel(x, y, &c);
    return (c.GetR() + c.GetG() + c.GetB()) / 3;
  }
};

TEST_F(TextRendering, GlyphsFillInTheFillColour) {
  // A large "I" of Helvetica (the installed Arial): a bar from x 20 + 0.094 * 80 to 20 + 0.186 * 80.
  auto doc = vxtest::MakePageDocument(HelveticaPage("BT /F1 80 Tf 20 20 Td (I) Tj ET"));
  auto b = Render(*doc, {});
  EXPECT_LT(Grey(*b, 31, 50), 60);
  EXPECT_GT(Grey(*b, 60, 50), 200);
}

TEST_F(TextRendering, ClipModesClipByEveryGlyphOfTheTextObject) {
  // Mode 7 with two strings, then a black fill over the page: both glyphs show, nothing else.
  auto doc = vxtest::MakePageDocument(HelveticaPage(
      "BT /F1 80 Tf 7 Tr 20 20 Td (I) Tj 80 0 Td (I) Tj ET 0 0 200 100 re f"));
  auto b = Render(*doc, {});
  EXPECT_LT(Grey(*b, 31, 50), 60);
  EXPECT_LT(Grey(*b, 111, 50), 60);
  EXPECT_GT(Grey(*b, 60, 50), 200);
}

TEST_F(TextRendering, GlyphsFromCachedMasksMatchTheFilledOutlines) {
  // Mode 0 paints small glyphs from cached masks, mode 4 fills the same outlines as a path.
  const char* text = "(Hamburgefonstiv) Tj 0 -30 Td (Hamburgefonstiv) Tj ET";
  auto masks = Render(*vxtest::MakePageDocument(HelveticaPage(std::string("BT /F1 17.3 Tf 5.3 60.2 Td ") + text)), {});
  auto paths =
      Render(*vxtest::MakePageDocument(HelveticaPage(std::string("BT /F1 17.3 Tf 4 Tr 5.3 60.2 Td ") + text)), {});
  int64_t sum = 0, ink = 0;
  int worst = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      const int a = Grey(*masks, x, y), d = std::abs(a - Grey(*paths, x, y));
      sum += d;
      worst = std::max(worst, d);
      ink += a < 128;
    }
  EXPECT_GT(ink, 400);
  EXPECT_LT(worst, 100);            // the origin moves by at most an eighth of a pixel
  EXPECT_LT(sum, 200 * 100 * 3);    // a few grey levels on average
}

TEST_F(TextRendering, GlyphMasksKeepTheClipAndTheColour) {
  auto doc = vxtest::MakePageDocument(
      HelveticaPage("0 0 60 100 re W n 1 0 0 rg BT /F1 80 Tf 20 20 Td (I) Tj 80 0 Td (I) Tj ET"));
  auto b = Render(*doc, {});
  vx::gdip::Color c;
  b->GetPixel(31, 50, &c);
  EXPECT_GT(c.GetR(), 200);
  EXPECT_LT(c.GetG(), 60);
  EXPECT_GT(Grey(*b, 111, 50), 200);  // outside the clip
}

TEST_F(TextRendering, UnembeddedStandardFontsDrawWithTheirExpectedFaces) {
  // Helvetica, Courier and the generic font (for a missing font) each ink their own band.
  auto doc = vxtest::MakePageDocument(HelveticaPage(
      "BT /F1 20 Tf 5 70 Td (Hamburgefonstiv) Tj /F2 20 Tf 0 -35 Td (Hamburgefonstiv) Tj ET "
      "BT /F9 20 Tf 5 5 Td (Hamburgefonstiv) Tj ET"));
  auto b = Render(*doc, {});
  for (const auto& [top, bottom] : {std::pair{10, 32}, std::pair{45, 67}, std::pair{75, 97}}) {
    int ink = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 200; ++x) ink += Grey(*b, x, y) < 128;
    EXPECT_GT(ink, 300) << "rows " << top << ".." << bottom;
  }
  TFonts fonts(doc.get());
  TPDFFont* f = fonts.GetFont(fonts.SelectFontByPDFObject(doc->CreateObjectReference(50, 0)));
  if (std::filesystem::exists("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf")) {
    EXPECT_TRUE(dynamic_cast<TInstalledCFFRasterizer*>(f->FRasterizer.get()));
  }
}

TEST_F(TextRendering, InvisibleTextPaintsNothing) {
  auto doc = vxtest::MakePageDocument(HelveticaPage("BT /F1 80 Tf 3 Tr 20 20 Td (I) Tj ET"));
  auto b = Render(*doc, {});
  EXPECT_GT(Grey(*b, 31, 50), 200);
}

}  // namespace

TEST_F(TextRendering, PathBegunBeforeTheTextIsPaintedAfterIt) {
  // The square is built before BT and filled after ET, whichever way the glyphs are painted.
  for (const int mode : {0, 2, 3}) {
    auto doc = vxtest::MakePageDocument(HelveticaPage(
        "150 10 40 40 re BT /F1 80 Tf " + std::to_string(mode) + " Tr 20 20 Td (I) Tj (I) Tj ET f"));
    auto b = Render(*doc, {});
    EXPECT_LT(Grey(*b, 170, 70), 60) << "mode " << mode;
    EXPECT_GT(Grey(*b, 140, 70), 200) << "mode " << mode;
  }
}
