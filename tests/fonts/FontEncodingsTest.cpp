// Encodings, /Differences, extraction text from glyph names and the standard-font widths.
#include <gtest/gtest.h>

#include "fonts/FontEncodings.h"
#include "fonts/FontTables.h"
#include "support/MessageCapture.h"
#include "support/ObjectFixture.h"

using namespace vx;

// The rows pick codes where the encodings part ways or fill gaps. Code 39 is "quotesingle" in
// WinAnsi and PDFDoc but "quoteright" in Standard, which keeps "quotesingle" at 169; WinAnsi fills
// 129 with "bullet" and 160 with "space", yet leaves the control code 31 at ".notdef".
TEST(FontEncodings, GlyphNamesOfTheEncodings) {
  struct Case {
    int kind, code;
    const char* name;
  } cases[] = {
      {ekWinAnsiEncoding, 65, "A"},           {ekWinAnsiEncoding, 128, "Euro"},
      {ekWinAnsiEncoding, 129, "bullet"},     {ekWinAnsiEncoding, 149, "bullet"},
      {ekWinAnsiEncoding, 160, "space"},      {ekWinAnsiEncoding, 173, "hyphen"},
      {ekWinAnsiEncoding, 31, ".notdef"},     {ekWinAnsiEncoding, 39, "quotesingle"},
      {ekMacRomanEncoding, 202, "space"},     {ekMacRomanEncoding, 219, "currency"},
      {ekMacRomanEncoding, 240, ".notdef"},   {ekMacRomanEncoding, 165, "bullet"},
      {ekMacRomanEncoding, 169, "copyright"}, {ekStandardEncoding, 39, "quoteright"},
      {ekStandardEncoding, 96, "quoteleft"},  {ekStandardEncoding, 127, ".notdef"},
      {ekStandardEncoding, 164, "fraction"},  {ekStandardEncoding, 183, "bullet"},
      {ekStandardEncoding, 169, "quotesingle"}, {ekPDFDocEncoding, 160, "Euro"},
      {ekPDFDocEncoding, 128, "bullet"},      {ekPDFDocEncoding, 138, "minus"},
      {ekPDFDocEncoding, 39, "quotesingle"},  {ekSymbolEncoding, 65, "Alpha"},
      {ekSymbolEncoding, 97, "alpha"},        {ekSymbolEncoding, 160, "Euro"},
      {ekMacExpertEncoding, 0x56, "ff"},      {ekMacExpertEncoding, 0x2C, "comma"},
      {ekMacExpertEncoding, 0x61, "Asmall"},  {ekMacExpertEncoding, 0, ".notdef"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetCharsetNames(c.kind)[size_t(c.code)], c.name) << c.kind << " " << c.code;
  // Raw numbers stand in for the constants here, so the kinds numbered 0 to 3 must all keep "A" at
  // its ASCII code. Symbol, with "Alpha" at 65, would fail if it were renumbered into this range.
  for (int kind = 0; kind <= 3; ++kind) EXPECT_EQ(GetCharsetNames(kind)[size_t('A')], "A");
}

TEST(FontEncodings, TheLatinTablesNameTheStandardCounts) {
  // The code tables run parallel to LatinGlyphNames, by glyph index 0 to 228, and a negative entry
  // means the encoding has no code for that glyph. Counting the rest gives the number of glyphs
  // the encoding can show.
  auto named = [](const int32_t* codes) { return std::count_if(codes, codes + 229, [](int32_t c) { return c >= 0; }); };
  EXPECT_EQ(named(StandardEncodingCodes), 149);
  EXPECT_EQ(named(MacRomanEncodingCodes), 207);
  EXPECT_EQ(named(WinAnsiEncodingCodes), 216);
  EXPECT_EQ(named(PDFDocEncodingCodes), 229);
  // First and last entries are enough to catch a name dropped or doubled in between, since that
  // would shift the last index.
  EXPECT_STREQ(LatinGlyphNames[0], "A");
  EXPECT_STREQ(LatinGlyphNames[228], "zero");
  EXPECT_STREQ(MacintoshGlyphNames[36], "A");
  EXPECT_STREQ(MacintoshGlyphNames[257], "dcroat");
  EXPECT_STREQ(CFFStandardStrings[390], "Semibold");
  // This table runs the other way, by code, with an empty string where the code has no glyph: 256
  // - 149 named codes leaves 107.
  EXPECT_EQ(std::count_if(StandardEncodingNames, StandardEncodingNames + 256, [](const char* n) { return !*n; }), 107);
}

TEST(FontEncodings, CodesOfSampleGlyphsInTheFourLatinEncodings) {
  struct Case {
    const char* name;
    // Expected code in each encoding, or -1 where the encoding lacks the glyph.
    int32_t standard, macRoman, winAnsi, pdfDoc;
  } cases[] = {{"Euro", -1, -1, 128, 160},
               {"bullet", 183, 165, 149, 128},
               {"quotesingle", 169, 39, 39, 39},
               {"minus", -1, -1, -1, 138},
               {"space", 32, 32, 32, 32},
               {"A", 65, 65, 65, 65}};
  for (const Case& c : cases) {
    // One index serves all four tables, so the ASSERT has to stop the test before a -1 reads in
    // front of them.
    const int i = FindLatinGlyph(c.name);
    ASSERT_GE(i, 0) << c.name;
    EXPECT_EQ(StandardEncodingCodes[i], c.standard) << c.name;
    EXPECT_EQ(MacRomanEncodingCodes[i], c.macRoman) << c.name;
    EXPECT_EQ(WinAnsiEncodingCodes[i], c.winAnsi) << c.name;
    EXPECT_EQ(PDFDocEncodingCodes[i], c.pdfDoc) << c.name;
  }
  // "Alpha" is known to the Symbol lookup alone, and the index that lookup gives fits only the
  // Symbol code table, not the Latin ones.
  EXPECT_EQ(FindLatinGlyph("Alpha"), -1);
  EXPECT_EQ(SymbolEncodingCodes[FindSymbolGlyph("Alpha")], 65);
  EXPECT_STREQ(ZapfDingbatsEncodingNames[0x21], "a1");
  EXPECT_STREQ(StandardEncodingNames[0xA4], "fraction");
}

TEST(FontEncodings, UnknownKindIsReported) {
  vxtest::MessageCapture messages;
  // An unknown kind still returns a usable table, with ".notdef" at code 65, besides the message.
  const TFontCharsetNames names = GetCharsetNames(9);
  EXPECT_EQ(names[65], ".notdef");
  EXPECT_TRUE(messages.Contains("GetCharsetNames error: Unknown Vector encoding."));
}

TEST(FontEncodings, Differences) {
  vxtest::ObjectFixture f;
  TFontCharsetNames names = GetCharsetNames(ekStandardEncoding);
  // A number sets the current code and each name is stored there and moves it on by one: 39 gets
  // /quotesingle, 40 gets /a. The string is passed over without using up a code, so /Y follows /X
  // directly.
  ApplyDifferencesArray(f.Array("[39 /quotesingle /a 128 /Euro 65.5 /X (skipped) /Y]"), names);
  EXPECT_EQ(names[39], "quotesingle");
  EXPECT_EQ(names[40], "a");
  EXPECT_EQ(names[128], "Euro");
  EXPECT_EQ(names[66], "X");  // 65.5 rounds to even: 66
  EXPECT_EQ(names[67], "Y");
  // Code 41 lies just past the renamed run and keeps its name from the base encoding.
  EXPECT_EQ(names[41], "parenright");
}

TEST(FontEncodings, DifferencesOutsideTheCodesAreReportedAndDropped) {
  vxtest::MessageCapture messages;
  vxtest::ObjectFixture f;
  TFontCharsetNames names = GetCharsetNames(ekStandardEncoding);
  // Seven names start at 250, so /a to /f fill 250 to 255 and /g would land on 256. The item count
  // in the message is 8 because the number counts too.
  ApplyDifferencesArray(f.Array("[250 /a /b /c /d /e /f /g]"), names);
  EXPECT_EQ(names[250], "a");
  EXPECT_EQ(names[255], "f");
  ASSERT_EQ(messages.Utf8().size(), 1u);
  EXPECT_EQ(messages.Utf8()[0],
            "ApplyDifferencesArray: Offset Out of limit: 256\rObject: [ 250 /a /b /c /d /e /f /g ]\rItem count: 8");
  // A negative code writes nothing (and nothing before the table).
  messages.Clear();
  // Comparing the whole table shows that /y, which follows the negative code, and /z after the
  // huge number leave no trace at any code either.
  const TFontCharsetNames before = names;
  ApplyDifferencesArray(f.Array("[-1 /x /y 1e10 /z]"), names);
  EXPECT_EQ(names, before);
  EXPECT_EQ(messages.Utf8().size(), 1u);
}

TEST(FontEncodings, ExtractionTextFromGlyphNames) {
  TFontCharsetNames names;
  const std::pair<const char*, const char*> cases[] = {
      {"quotesingle", "\x27"}, {"Euro", "\x80"}, {"fi", "fi"},  {"ffi", "ffi"},  {"minus", "-"},
      {"Alpha", ""},           {"A", "A"},       {"space", " "}, {"bullet", "\x95"}, {"", ""}, {".notdef", std::string(1, '\0').c_str()}};
  for (size_t i = 0; i < std::size(cases); ++i) names[i] = cases[i].first;
  // The text is in WinAnsi bytes: "Euro" gives 0x80 and "bullet" 0x95, ligatures are spelled out
  // as letters, and "minus" becomes a hyphen. A name with no such text, like "Alpha", gives an
  // empty string.
  const TFontCharsetDisplay d = MapGlyphNamesToWinAnsi(names);
  // The last entry is left to the line below: its text is a single NUL byte, which a const char*
  // comparison would take for an empty string.
  for (size_t i = 0; i + 1 < std::size(cases); ++i) EXPECT_EQ(d[i], cases[i].second) << cases[i].first;
  EXPECT_EQ(d[std::size(cases) - 1], std::string(1, '\0'));
}

TEST(FontEncodings, DifferencesOntoExtractionText) {
  vxtest::ObjectFixture f;
  TFontCharsetDisplay d;
  d[5] = "keep";
  d[66] = "keep";
  // /Euro goes to 65; /Alpha uses up code 66 but has no WinAnsi text, so the text already there
  // stays. The 5 then restarts the count, and /A does overwrite what was there.
  ApplyDifferencesToDisplay(f.Array("[65 /Euro /Alpha 5 /A]"), d);
  EXPECT_EQ(d[65], "\x80");
  EXPECT_EQ(d[66], "keep");
  EXPECT_EQ(d[5], "A");
}

TEST(FontEncodings, StandardWidths) {
  // Widths are looked up through the glyph name at each code, so the result depends on the
  // encoding as well as on the font number.
  const TFontCharsetNames standard = GetCharsetNames(ekStandardEncoding);
  const TFontCharsetNames winansi = GetCharsetNames(ekWinAnsiEncoding);
  EXPECT_EQ(GetStandardWidths(5, standard)[65], 667);   // Helvetica A
  EXPECT_EQ(GetStandardWidths(5, standard)[32], 278);
  EXPECT_EQ(GetStandardWidths(5, standard)[127], 750);  // unnamed
  EXPECT_EQ(GetStandardWidths(6, standard)[65], 722);   // Helvetica-Bold
  EXPECT_EQ(GetStandardWidths(9, standard)[32], 250);   // Times-Roman
  EXPECT_EQ(GetStandardWidths(11, standard)[65], 611);  // Times-Italic
  EXPECT_EQ(GetStandardWidths(12, standard)[65], 667);  // Times-BoldItalic
  // Fonts 1 to 4 have a fixed pitch of 600. Codes whose name is not a Latin glyph are skipped, as
  // the rule is checked for known glyphs only.
  for (int font = 1; font <= 4; ++font)
    for (int c = 32; c < 256; ++c)
      if (FindLatinGlyph(winansi[size_t(c)]) >= 0) {
        EXPECT_EQ(GetStandardWidths(font, winansi)[size_t(c)], 600);
      }
  const TFontCharsetNames symbol = GetCharsetNames(ekSymbolEncoding);
  // Code 65 is Alpha in these names. Font 13 knows it, while font 14 does not and falls back to
  // 750, the width that the unnamed code above also gets.
  EXPECT_EQ(GetStandardWidths(13, symbol)[65], 722);  // Alpha
  EXPECT_EQ(GetStandardWidths(13, symbol)[97], 631);
  EXPECT_EQ(GetStandardWidths(13, symbol)[160], 750);  // Euro
  EXPECT_EQ(GetStandardWidths(13, symbol)[122], 494);  // zeta
  EXPECT_EQ(GetStandardWidths(14, symbol)[65], 750);
}

TEST(FontEncodings, StandardFontTables) {
  // Both tables use the same font numbers as GetStandardWidths: 5 is Helvetica, 9 Times-Roman, 12
  // Times-BoldItalic.
  EXPECT_STREQ(StandardFontSubstitutes[5], "Arial");
  EXPECT_STREQ(StandardFontSubstitutes[12], "TimesNewRoman,BoldItalic");
  EXPECT_EQ(StandardFontMetrics[5].Ascent, 718);
  EXPECT_EQ(StandardFontMetrics[5].Descent, -207);
  EXPECT_EQ(StandardFontMetrics[9].BBox[0], -168);
  EXPECT_EQ(StandardFontMetrics[14].BBox[3], 1010);
}
