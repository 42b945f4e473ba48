// Loading font dictionaries into the cache: names, widths, metrics, descendants, substitutes;
// and the glyphs, widths and capture of loaded fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "fonts/uFont.h"
#include "fonts/uFontType2.h"
#include "render/GraphicsConfiguration.h"
#include "render/RasterizerFixture.h"
#include "render/ShapeCanvas.h"
#include "fonts/FontProgramBuilder.h"
#include "fonts/SfntBuilder.h"
#include "fonts/InstalledCFFRasterizer.h"
#include "fonts/Type1FontRenderer.h"
#include "platform/InstalledFonts.h"
#include "support/HexBytes.h"
#include "support/MessageCapture.h"

namespace {

using namespace vx;
using namespace vxtest;

// Loads font objects 50.. of a one-page document and selects them by reference.
class FontLoad : public ::testing::Test {
 protected:
  // Each call builds a new document and a new cache, so a font pointer from an earlier call is
  // dead afterwards; tests copy the values they need first. The body is stored after the other
  // objects and therefore wins over a 50 among them. A refused font gives null.
  TPDFFont* Load(const std::string& body, std::map<int, std::string> more = {},
                 std::map<int, std::pair<std::string, std::string>> streams = {}) {
    vxtest::PageSetup s;
    s.objects = std::move(more);
    s.objects[50] = body;
    s.streams = std::move(streams);
    doc_ = vxtest::MakePageDocument(s);
    fonts_ = std::make_unique<TFonts>(doc_.get());
    index_ = fonts_->SelectFontByPDFObject(doc_->CreateObjectReference(50, 0));
    return index_ >= 0 ? fonts_->GetFont(index_) : nullptr;
  }
  // Declared ahead of the cache so that it is destroyed after it, since the cache was given a
  // plain pointer to this document.
  std::unique_ptr<TPDFDocument> doc_;
  std::unique_ptr<TFonts> fonts_;
  // Index of the last selected font, negative if it was refused; tests use it to fetch the font
  // again from the cache.
  int32_t index_ = -1;
};

// Counts the path commands a font draws.
struct CountingCanvas : TShapeCanvas {
  // Lines and curves each count as one segment, but closing a figure does not, so a square drawn
  // as three lines and a close counts 3. Painting is ignored as well: the counts describe the
  // outline alone.
  int figures = 0, segments = 0;
  void BeginSubPath(float, float) override { ++figures; }
  void AddLineToPath(float, float) override { ++segments; }
  void AddQBezierToPath(float, float, float, float) override { ++segments; }
  void AddBezierToPath(float, float, float, float, float, float) override { ++segments; }
  void ClosePath() override {}
  void ResetPath() override {}
  void FillPath() override {}
  void StrokePath(float, float) override {}
};

// Builds the operand stack for a text-showing call. Items are written in PDF syntax, "(A)" for a
// literal string or "<0001>" for hex.
TAnsiStringStack Items(std::initializer_list<const char*> items) {
  TAnsiStringStack s;
  AnsiStringStackInit(s, 4);
  for (const char* i : items) AnsiStringStackPush(s, i);
  return s;
}

TEST_F(FontLoad, GenericFontHasHelveticaMetrics) {
  // The generic font needs no document. The second request must return the same pointer and leave
  // the count at 1, so it is made once and then kept.
  TFonts fonts(nullptr);
  TPDFFont* g = fonts.GetGenericFont();
  EXPECT_EQ(g, fonts.GetGenericFont());
  EXPECT_EQ(fonts.GetFontCount(), 1);
  EXPECT_EQ(g->FObjNum, 0);
  // "Euro" at 0x80 shows that the encoding is WinAnsi. The widths are Helvetica's although the
  // font carries the name of its substitute, Arial.
  EXPECT_EQ(g->FEncoding[0x80], "Euro");
  EXPECT_EQ(g->FWidths['A'], 667);
  EXPECT_EQ(g->FWidths[' '], 278);
  EXPECT_EQ(g->FFontName, "Arial");
  EXPECT_TRUE(g->FRasterizer);
}

TEST_F(FontLoad, SameReferenceLoadsOnce) {
  Load("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  // The reference is a new object, so the cache has to recognise the font by what the reference
  // points to and not by its address.
  EXPECT_EQ(fonts_->SelectFontByPDFObject(doc_->CreateObjectReference(50, 0)), index_);
  EXPECT_EQ(fonts_->GetFontCount(), 1);
  EXPECT_EQ(fonts_->GetFont(index_)->FObjNum, 50);
}

TEST_F(FontLoad, StandardFontWithoutDescriptor) {
  // With neither /Widths nor a descriptor, everything comes from the built-in tables. The style
  // after the comma matters: 'A' is 722 wide in the bold font but 667 in the regular one.
  TPDFFont* f = Load("<< /Type /Font /Subtype /Type1 /BaseFont /Arial,Bold >>");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->FFontName, "Arial,Bold");
  EXPECT_EQ(f->FAscent, 718);
  EXPECT_EQ(f->FDescent, -207);
  EXPECT_EQ(f->FWidths['A'], 722);  // Helvetica-Bold
  EXPECT_EQ(f->FEncoding['A'], "A");
}

TEST_F(FontLoad, SymbolFontsKeepTheirWidthsAndDrawByCode) {
  TPDFFont* sym = Load("<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>");
  ASSERT_TRUE(sym);
  EXPECT_TRUE(sym->FCIDFont);
  // The encoding ends up with the code as decimal text, which makes drawing go by code. The widths
  // must still be those of the glyph names, here Alpha's 722, and the extracted text stays the
  // plain byte.
  EXPECT_EQ(sym->FEncoding['A'], "65");
  EXPECT_EQ(sym->FWidths['A'], 722);   // Alpha
  EXPECT_EQ(sym->FWidths['a'], 631);   // alpha
  EXPECT_EQ(sym->FDisplayCS['A'], "A");

  TPDFFont* zapf = Load("<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
  ASSERT_TRUE(zapf);
  EXPECT_TRUE(zapf->FCIDFont);
  // Codes without a known width get 750 from the standard tables, so any other value shows that
  // the font's own width was found.
  EXPECT_NE(zapf->FWidths[0x21], 750);
  CountingCanvas canvas;
  TGraphicsConfiguration gc;
  gc.TextSize = 10;
  zapf->DrawText(gc, &canvas, IdentityMatrix, Items({"(!)"}));
  EXPECT_GT(canvas.figures, 0);
}

// The path a font draws for one code at size 10.
std::pair<int, int> DrawnPath(TPDFFont& Font, unsigned char Code) {
  // The pair serves as a fingerprint of the glyph: two codes that draw the same glyph give equal
  // counts.
  CountingCanvas canvas;
  TGraphicsConfiguration gc;
  gc.TextSize = 10;
  // Writing the byte as two hex digits lets any code through without escapes: 0xAB becomes "<AB>",
  // and 1 becomes "<01>".
  const std::string item = "<" + std::string(1, "0123456789ABCDEF"[Code >> 4]) + "0123456789ABCDEF"[Code & 15] + ">";
  Font.DrawText(gc, &canvas, IdentityMatrix, Items({item.c_str()}));
  return {canvas.figures, canvas.segments};
}

// Without its expected installed face, ZapfDingbats is drawn with the built-in font.
class NoUrwProvider : public TInstalledFontProvider {
 public:
  // No families and no data: each request for an installed face comes back empty.
  std::vector<std::string> EnumerateFamilies() override { return {}; }
  std::string FontData(const std::string&, bool, bool) override { return {}; }
};

TEST_F(FontLoad, SymbolicStandardFontsDrawTheGlyphsOfDifferencesNames) {
  const char* const zapf =
      "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats /Encoding << /Differences [1 /a109 /a110] >> >>";
  // Compares a code renamed by /Differences with the code where the font itself keeps that glyph.
  // Path and width must both match, since drawing and advancing have to pick the same glyph. A
  // failed ASSERT leaves only this lambda, so the test goes on to restore the font provider.
  auto check = [&](const char* body, unsigned char renamed, unsigned char own) {
    TPDFFont* f = Load(body);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->FCIDFont);
    const auto path = DrawnPath(*f, renamed);
    // Needed before the comparison, because two empty paths would be equal too.
    EXPECT_GT(path.first, 0) << body;
    EXPECT_EQ(path, DrawnPath(*f, own)) << body;
    EXPECT_EQ(f->FWidths[renamed], f->FWidths[own]) << body;
  };
  check(zapf, 1, 0xAB);  // a109: the spade at 0xAB of the font's own encoding
  check(zapf, 2, 0xAA);
  // In Symbol, beta sits at 'b', so the renamed 'A' must draw like 'b'.
  check("<< /Type /Font /Subtype /Type1 /BaseFont /Symbol /Encoding << /Differences [65 /beta] >> >>", 'A', 'b');
  EXPECT_GT(DrawnPath(*fonts_->GetFont(index_), 'B').first, 0);  // Beta, untouched

  NoUrwProvider none;
  // The setting lives outside the fixture and points to a local object, so it has to be taken back
  // before this test ends.
  SetInstalledFontProvider(&none);
  check(zapf, 1, 0xAB);
  // Reset ahead of the ASSERT below, which could otherwise leave the test with the pointer still
  // set.
  SetInstalledFontProvider(nullptr);
  // The font from the last check was loaded while no installed face could be found, so its glyphs
  // came from the TrueType rasterizer.
  ASSERT_TRUE(dynamic_cast<TFontTrueTypeRasterizer*>(fonts_->GetFont(index_)->FRasterizer.get()));
}

TEST_F(FontLoad, UnembeddedCIDFontsOfStandardNamesKeepTheTrueTypeSubstitute) {
  // Glyph indexes of an unembedded CID font only mean something in a face of the same glyph
  // order; a simple font of the same name draws by glyph name.
  const std::map<int, std::string> cid = {
      {51, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ArialMT /FontDescriptor 52 0 R >>"},
      {52, "<< /Type /FontDescriptor /FontName /ArialMT /Flags 32 >>"}};
  TPDFFont* f = Load("<< /Type /Font /Subtype /Type0 /BaseFont /ArialMT /Encoding /Identity-H "
                     "/DescendantFonts [51 0 R] >>",
                     cid);
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->FIsComposite);
  // The name alone would lead to the standard face used for the simple font below; being composite
  // is what keeps the TrueType rasterizer.
  EXPECT_TRUE(dynamic_cast<TFontTrueTypeRasterizer*>(f->FRasterizer.get()));
  TPDFFont* simple = Load("<< /Type /Font /Subtype /TrueType /BaseFont /ArialMT /FontDescriptor 52 0 R >>", cid);
  ASSERT_TRUE(simple);
  // Which rasterizer the simple font gets depends on the installed faces, so this is checked only
  // where the expected file exists.
  if (std::filesystem::exists("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf")) {
    EXPECT_TRUE(dynamic_cast<TInstalledCFFRasterizer*>(simple->FRasterizer.get()));
  }
}

TEST_F(FontLoad, NamesTheExpectedFaceLacksFallBackToUnicodeThenTheCode) {
  if (!std::filesystem::exists("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"))
    GTEST_SKIP() << "URW base35 is not installed";
  TPDFFont* plain = Load("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  ASSERT_TRUE(plain);
  // Both paths are taken now because the next Load destroys the font they come from.
  const auto euro = DrawnPath(*plain, 0x80), b = DrawnPath(*plain, 'B');
  TPDFFont* f = Load("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                     "/Encoding << /Differences [65 /uni20AC /g12] >> >>");
  ASSERT_TRUE(f);
  ASSERT_TRUE(dynamic_cast<TInstalledCFFRasterizer*>(f->FRasterizer.get()));
  // Guards the next comparison: if the Euro glyph drew nothing, an empty 'A' would pass as equal.
  EXPECT_GT(euro.first, 0);
  EXPECT_EQ(DrawnPath(*f, 'A'), euro);  // uni20AC: the Euro glyph
  EXPECT_EQ(DrawnPath(*f, 'B'), b);     // g12: the face's own glyph for code 66
}

TEST_F(FontLoad, EmbeddedProgramsAreReadByTheirKindUnderEitherKey) {
  // The glyph "A" is a single line and .notdef is empty, so one drawn segment proves that the
  // program was decoded and the right glyph found.
  Type1Spec t1;
  t1.Glyphs = {{".notdef", "0 500 hsbw endchar"}, {"A", "0 500 hsbw 10 10 rmoveto 100 0 rlineto endchar"}};
  const Type1Program type1 = BuildType1(t1);
  CFFSpec cff;
  cff.Glyphs = {{".notdef", "endchar"}, {"A", "10 10 rmoveto 100 0 rlineto endchar"}};
  const std::string bare = BuildCFF(cff).Data;
  // A Type 1 stream states the sizes of its clear-text, encrypted and trailing parts; a bare CFF
  // program has no such parts.
  const std::string t1Lengths = "/Length1 " + std::to_string(type1.L1) + " /Length2 " + std::to_string(type1.L2) +
                                " /Length3 " + std::to_string(type1.L3);
  struct Case {
    const char* Key;
    std::string Entries, Data;
  } cases[] = {
      {"FontFile", t1Lengths, type1.Data},
      {"FontFile3", "/Subtype /Type1C", bare},
      {"FontFile", "", bare},                 // a CFF program under the Type 1 key
      {"FontFile3", "/Subtype /Type1C", type1.Data},  // and the other way round
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Key) + " " + c.Entries);
    TPDFFont* f = Load("<< /Type /Font /Subtype /Type1 /BaseFont /Emb /FirstChar 65 /LastChar 65 /Widths [500] "
                       "/FontDescriptor 51 0 R >>",
                       {{51, std::string("<< /Type /FontDescriptor /FontName /Emb /Flags 32 /") + c.Key + " 52 0 R >>"}},
                       {{52, {c.Entries, c.Data}}});
    ASSERT_TRUE(f);
    // All four rows must reach the same renderer, so the kind of program has to be told from its
    // data: in the last two rows the key, and in the last also the /Subtype, says something else.
    EXPECT_TRUE(dynamic_cast<TType1FontRenderer*>(f->FRasterizer.get()));
    CountingCanvas canvas;
    TGraphicsConfiguration gc;
    gc.TextSize = 10;
    f->DrawText(gc, &canvas, IdentityMatrix, Items({"(A)"}));
    EXPECT_EQ(canvas.segments, 1);
  }
}

TEST_F(FontLoad, OpenTypeCFFProgramsUnderTheTrueTypeKeyAreDrawn) {
  CFFSpec cff;
  cff.Glyphs = {{".notdef", "endchar"}, {"A", "10 10 rmoveto 100 0 rlineto endchar"}};
  // The same kind of CFF program as above, this time inside an OpenType container.
  const std::string otto = WrapOpenType(BuildCFF(cff).Data);
  const std::string desc = "<< /Type /FontDescriptor /FontName /Emb /Flags 32 /FontFile2 52 0 R >>";
  struct Case {
    const char* Name;
    std::string Font;
    std::map<int, std::string> More;
    std::string Text;
  } cases[] = {
      {"simple", "<< /Type /Font /Subtype /TrueType /BaseFont /Emb /Encoding /WinAnsiEncoding /FirstChar 65 "
                 "/LastChar 65 /Widths [500] /FontDescriptor 51 0 R >>",
       {{51, desc}}, "(A)"},
      // Glyph 1 of the charset is "A".
      {"CID", "<< /Type /Font /Subtype /Type0 /BaseFont /Emb /Encoding /Identity-H /DescendantFonts [53 0 R] >>",
       {{51, desc}, {53, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Emb /FontDescriptor 51 0 R >>"}},
       "<0001>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPDFFont* f = Load(c.Font, c.More, {{52, {"", otto}}});
    ASSERT_TRUE(f);
    // The key and the font's /Subtype both speak of TrueType, yet the outlines are CFF, so the
    // font must end up with the Type 1 renderer. This holds for the simple font, which finds "A"
    // by name, and for the CID font, which asks for glyph 1.
    EXPECT_TRUE(dynamic_cast<TType1FontRenderer*>(f->FRasterizer.get()));
    CountingCanvas canvas;
    TGraphicsConfiguration gc;
    gc.TextSize = 10;
    f->DrawText(gc, &canvas, IdentityMatrix, Items({c.Text.c_str()}));
    EXPECT_EQ(canvas.segments, 1);
  }
}

// A CIDFontType0 whose CFF program is keyed by glyph name picks glyphs by index; a /CIDToGIDMap
// stream then maps CIDs to those indexes. A CID-keyed program maps CIDs itself and ignores it.
TEST_F(FontLoad, CIDToGIDMapSelectsGlyphsOfAProgramKeyedByName) {
  // Glyphs of one, two and three segments.
  const char* lines[] = {"10 10 rmoveto 100 0 rlineto endchar", "10 10 rmoveto 100 0 rlineto 0 100 rlineto endchar",
                         "10 10 rmoveto 100 0 rlineto 0 100 rlineto -100 0 rlineto endchar"};
  // Both programs hold the same shapes in the same order. Glyphs 1, 2 and 3 have one, two and
  // three segments, so the segment count tells which glyph was drawn.
  CFFSpec byName;
  byName.Glyphs = {{".notdef", "endchar"}, {"one", lines[0]}, {"two", lines[1]}, {"three", lines[2]}};
  CFFSpec byCID;
  byCID.CID = true;
  byCID.Glyphs = {{"0", "endchar"}, {"1", lines[0]}, {"2", lines[1]}, {"3", lines[2]}};
  // A CID-keyed program assigns each glyph to a font dictionary; here all four use dictionary 0,
  // which has no subroutines.
  byCID.FDSelect = {0, 0, 0, 0};
  byCID.FDSubrs = {{}};
  // The explicit length keeps the zero bytes. Each CID takes two bytes, high byte first, so the
  // entry for CID n starts at byte 2n; the first pair maps CID 0 to glyph 0.
  const std::string map("\x00\x00\x00\x03\x00\x01", 6);  // CID 1 -> glyph 3, CID 2 -> glyph 1
  struct Case {
    const char* Name;
    std::string Program, Map;
    // Expected segments for the codes 0001 and 0002. With the map applied, CID 1 draws glyph 3 and
    // CID 2 glyph 1, giving 3 and 1; without it the index equals the CID, giving 1 and 2.
    int Segments1, Segments2;
  } cases[] = {
      {"by name, mapped", BuildCFF(byName).Data, map, 3, 1},
      {"by name, no map", BuildCFF(byName).Data, "", 1, 2},
      {"CID-keyed, map ignored", BuildCFF(byCID).Data, map, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::map<int, std::pair<std::string, std::string>> streams = {{52, {"/Subtype /Type1C", c.Program}}};
    std::string cidFont = "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Emb /FontDescriptor 51 0 R";
    // The comma puts both actions under the condition, so the key and the stream it refers to are
    // added together or not at all.
    if (!c.Map.empty()) cidFont += " /CIDToGIDMap 53 0 R", streams[53] = {"", c.Map};
    TPDFFont* f = Load("<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [54 0 R] >>",
                       {{51, "<< /Type /FontDescriptor /FontName /Emb /Flags 4 /FontFile3 52 0 R >>"},
                        {54, cidFont + " >>"}},
                       streams);
    ASSERT_TRUE(f);
    ASSERT_TRUE(dynamic_cast<TType1FontRenderer*>(f->FRasterizer.get()));
    TGraphicsConfiguration gc;
    gc.TextSize = 10;
    // Identity-H makes each two-byte code its own CID, so these strings ask for CIDs 1 and 2.
    for (auto [code, segments] : {std::pair{"<0001>", c.Segments1}, std::pair{"<0002>", c.Segments2}}) {
      CountingCanvas canvas;
      f->DrawText(gc, &canvas, IdentityMatrix, Items({code}));
      EXPECT_EQ(canvas.segments, segments) << code;
    }
  }
}

// An embedded CMap whose code space mixes one-byte and two-byte codes: the one-byte codes are read
// as whole codes among the two-byte ones, with CIDs and ToUnicode text of their own.
TEST_F(FontLoad, MixedCodeSpaceReadsOneByteCodesAmongTwoByteOnes) {
  // As above, glyph n draws n segments. The program is keyed by name and has no /CIDToGIDMap, so
  // the CIDs from the CMap are glyph indexes.
  CFFSpec program;
  program.Glyphs = {{".notdef", "endchar"},
                    {"one", "10 10 rmoveto 100 0 rlineto endchar"},
                    {"two", "10 10 rmoveto 100 0 rlineto 0 100 rlineto endchar"},
                    {"three", "10 10 rmoveto 100 0 rlineto 0 100 rlineto -100 0 rlineto endchar"}};
  // The code spaces cannot be confused: two-byte codes start with 00 to 19, so a byte 20 in first
  // place is always a whole code. The value 20 occurs in both lengths on purpose, as CID 3 in one
  // byte and CID 2 in two.
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
      "2 begincodespacerange\n<20> <20>\n<0000> <19FF>\nendcodespacerange\n"
      "4 begincidchar\n<0001> 1\n<0002> 2\n<0020> 2\n<20> 3\nendcidchar\n"
      "endcmap CMapName currentdict /CMap defineresource pop end end\n";
  // The two lengths differ here too: one-byte 20 is a blank, two-byte 0020 is U+00FE.
  const std::string toUnicode =
      "2 begincodespacerange\n<20> <20>\n<0000> <19FF>\nendcodespacerange\n"
      "4 beginbfchar\n<0001> <0041>\n<0002> <0042>\n<0020> <00FE>\n<20> <0020>\nendbfchar\n";
  // The /W array starts at CID 1 and gives 500, 600 and 250 to CIDs 1, 2 and 3.
  TPDFFont* f = Load("<< /Type /Font /Subtype /Type0 /Encoding 53 0 R /DescendantFonts [54 0 R] /ToUnicode 55 0 R >>",
                     {{51, "<< /Type /FontDescriptor /FontName /Emb /Flags 4 /FontFile3 52 0 R >>"},
                      {54, "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Emb /FontDescriptor 51 0 R "
                           "/W [1 [500 600 250]] >>"}},
                     {{52, {"/Subtype /Type1C", BuildCFF(program).Data}},
                      {53, {"/Type /CMap", cmap}},
                      {55, {"", toUnicode}}});
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->FUnicode);
  // In the first row the bytes 00 01 20 00 02 split into 0001, 20 and 0002, that is CIDs 1, 3 and
  // 2: 6 segments and a width of 1350. In the last row the lone 00 has no second byte and adds
  // neither a segment nor a width.
  const struct {
    std::string Text;
    int Segments;
    float Width;
  } cases[] = {
      {std::string("\x00\x01\x20\x00\x02", 5), 1 + 3 + 2, 500 + 250 + 600},
      {std::string("\x00\x01\x20", 3), 1 + 3, 500 + 250},
      {std::string("\x00\x20", 2), 2, 600},       // the two-byte code of the same value
      {std::string("\x00\x01\x00", 3), 1, 500},  // a two-byte code cut off
  };
  TGraphicsConfiguration gc;
  gc.TextSize = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Text));
    CountingCanvas canvas;
    // The strings contain zero bytes, which would end a C string early, so they are passed as hex.
    f->DrawText(gc, &canvas, IdentityMatrix, Items({("<" + vxtest::ToHex(c.Text) + ">").c_str()}));
    EXPECT_EQ(canvas.segments, c.Segments);
    // The expected width is the sum of the glyph widths over 72; the text size has no part in it.
    EXPECT_FLOAT_EQ(f->TextWidth(gc, c.Text), c.Width / 72.0f);
  }
  // The one-byte blank splits the words; the two-byte code of its value is a character.
  std::vector<std::u16string> runs;
  // The first item yields two runs, A and B, with the blank dropped between them. The second item
  // starts a run of its own.
  f->CaptureText(gc, IdentityMatrix, Items({"<0001200002>", "<0020>"}),
                 [&](const TCaptureRun& r) { runs.push_back(r.Text); });
  EXPECT_EQ(runs, (std::vector<std::u16string>{u"A", u"B", u"\u00FE"}));
}

TEST_F(FontLoad, WidthsArrayIsClampedToTheCodes) {
  std::string widths = "[";
  // There are 269 entries, one for each code from 32 to 300. Entry 1 is a name and entry 2 a
  // reference to an object this test does not add; the others are 100 plus their index.
  for (int i = 0; i < 269; ++i) widths += i == 1 ? "/X " : i == 2 ? "60 0 R " : std::to_string(100 + i) + " ";
  widths += "]";
  TPDFFont* f = Load("<< /Type /Font /Subtype /TrueType /BaseFont /Whatever /FirstChar 32 /LastChar 300 /Widths " +
                     widths + " >>");
  ASSERT_TRUE(f);
  // The width table ends at code 255, so the entries for 256 to 300 must be dropped, not written
  // past it.
  EXPECT_EQ(f->FLastChar, 255);
  EXPECT_EQ(f->FWidths[32], 100);
  // An entry that is no number gives 0 but still uses up its code; otherwise all later widths
  // would shift.
  EXPECT_EQ(f->FWidths[33], 0);
  EXPECT_EQ(f->FWidths[34], 0);
  // Code 255 takes entry 255 - 32 = 223, whose value is 323.
  EXPECT_EQ(f->FWidths[255], 100 + 223);
}

TEST_F(FontLoad, WidthsMayBeIndirectNumbers) {
  // The array holds four entries, not eight numbers: a reference, 250, 0 and the reference again,
  // for the codes 'i' to 'l'. The 0 just before the second reference must not be taken as part of
  // it.
  TPDFFont* f = Load("<< /Type /Font /Subtype /TrueType /BaseFont /Whatever /FirstChar 105 /LastChar 108 "
                     "/Widths [51 0 R 250 0 51 0 R] >>",
                     {{51, "229"}});
  ASSERT_TRUE(f);
  EXPECT_EQ(f->FWidths['i'], 229);
  EXPECT_EQ(f->FWidths['j'], 250);
  EXPECT_EQ(f->FWidths['l'], 229);
}

// Codes that /Widths does not cover advance by the descriptor's /MissingWidth (0 without one);
// a code that names no glyph of a standard font advances by its .notdef, as wide as its space.
TEST_F(FontLoad, WidthsOfCodesWithoutAWidthOrAGlyph) {
  const std::map<int, std::string> plainDesc = {{51, "<< /Type /FontDescriptor /FontName /Emb /Flags 32 >>"}};
  const std::map<int, std::string> missingDesc = {
      {51, "<< /Type /FontDescriptor /FontName /Emb /Flags 32 /MissingWidth 333 >>"}};
  // A /Widths array replaces the built-in table altogether: Helvetica's 'B' gets 0 when the array
  // covers only 'A'. Without an array, codes that name no glyph take the width of the space, 278
  // in Helvetica and 250 in Times-Roman and Symbol. /MissingWidth counts only outside the array,
  // as for code 66 when it covers just 65.
  const struct {
    const char* Name;
    std::string Font;
    std::map<int, std::string> More;
    unsigned char Code;
    float Width;
  } cases[] = {
      {"outside the array", "<< /Type /Font /Subtype /TrueType /BaseFont /Emb /Encoding /WinAnsiEncoding "
                            "/FirstChar 88 /LastChar 88 /Widths [750] /FontDescriptor 51 0 R >>",
       plainDesc, 32, 0},
      {"inside the array", "<< /Type /Font /Subtype /TrueType /BaseFont /Emb /Encoding /WinAnsiEncoding "
                           "/FirstChar 88 /LastChar 88 /Widths [750] /FontDescriptor 51 0 R >>",
       plainDesc, 88, 750},
      {"missing width", "<< /Type /Font /Subtype /Type1 /BaseFont /Emb /FirstChar 65 /LastChar 65 /Widths [500] "
                        "/FontDescriptor 51 0 R >>",
       missingDesc, 66, 333},
      {"standard font outside the array",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /LastChar 65 /Widths [600] >>", {}, 66, 0},
      {"standard font space renamed .notdef",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Differences [32 /.notdef] >> >>", {},
       32, 250},
      {"standard font control code", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
       {}, 10, 278},
      {"standard font named code", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
       {}, 'A', 667},
      {"Symbol unnamed code", "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>", {}, 1, 250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPDFFont* f = Load(c.Font, c.More);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->FWidths[c.Code], c.Width);
  }
}

// The horizontal reach of the outline a font draws for one code at size 1000, from its origin.
struct ReachCanvas : TShapeCanvas {
  // Starts at the origin, so a glyph that draws nothing reaches 0, which the caller uses to detect
  // a missing face.
  float right = 0;
  void BeginSubPath(float x, float) override { right = std::max(right, x); }
  void AddLineToPath(float x, float) override { right = std::max(right, x); }
  // Control points count as well, so the reach may lie beyond the curve itself. That does no harm
  // to comparisons, because stretching moves control points and curve by the same factor.
  void AddQBezierToPath(float x1, float, float x2, float) override { right = std::max({right, x1, x2}); }
  void AddBezierToPath(float x1, float, float x2, float, float x3, float) override {
    right = std::max({right, x1, x2, x3});
  }
  void ClosePath() override {}
  void ResetPath() override {}
  void FillPath() override {}
  void StrokePath(float, float) override {}
};

float Reach(TPDFFont& Font, const char* Text) {
  ReachCanvas canvas;
  TGraphicsConfiguration gc;
  // At size 1000 the coordinates come out in the same thousandths as the widths.
  gc.TextSize = 1000;
  Font.DrawText(gc, &canvas, IdentityMatrix, Items({Text}));
  return canvas.right;
}

// An installed face standing in for a font that no standard font stands for is stretched to the
// document's widths, glyph by glyph; standard fonts and embedded programs keep their own shapes.
TEST_F(FontLoad, SubstitutesAreStretchedToTheDocumentWidths) {
  // The baseline: without /Widths the substitute keeps its own advance and shape, so the reach of
  // its M can be compared with the stretched ones.
  TPDFFont* own = Load("<< /Type /Font /Subtype /TrueType /BaseFont /BookAntiqua /Encoding /WinAnsiEncoding "
                       "/FontDescriptor 51 0 R >>",
                       {{51, "<< /Type /FontDescriptor /FontName /BookAntiqua /Flags 34 >>"}});
  ASSERT_TRUE(own);
  const float advance = own->FWidths['M'], natural = Reach(*own, "(M)");
  // With no suitable face installed there is nothing to stretch, so the test is skipped rather
  // than failed.
  if (natural <= 0) GTEST_SKIP() << "no installed face draws M";
  ASSERT_GT(advance, 0);
  const std::string doubled = std::to_string(2 * advance);
  // Only a positive document width for the code itself stretches the glyph: twice the natural
  // advance gives twice the reach. A width of 0 must not flatten the M, and a code outside the
  // array keeps its shape. TimesNewRoman stands for a standard font, so its doubled width leaves
  // the outline alone.
  const struct {
    const char* Name;
    std::string Font;
    float Scale;
  } cases[] = {
      {"substitute", "<< /Type /Font /Subtype /TrueType /BaseFont /BookAntiqua /Encoding /WinAnsiEncoding "
                     "/FirstChar 77 /LastChar 77 /Widths [" + doubled + "] /FontDescriptor 51 0 R >>", 2},
      {"zero width", "<< /Type /Font /Subtype /TrueType /BaseFont /BookAntiqua /Encoding /WinAnsiEncoding "
                     "/FirstChar 77 /LastChar 77 /Widths [0] /FontDescriptor 51 0 R >>", 1},
      {"code outside the array", "<< /Type /Font /Subtype /TrueType /BaseFont /BookAntiqua /Encoding "
                                 "/WinAnsiEncoding /FirstChar 78 /LastChar 78 /Widths [" + doubled +
                                     "] /FontDescriptor 51 0 R >>", 1},
      {"standard name", "<< /Type /Font /Subtype /TrueType /BaseFont /TimesNewRoman /Encoding /WinAnsiEncoding "
                        "/FirstChar 77 /LastChar 77 /Widths [" + doubled + "] /FontDescriptor 51 0 R >>", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPDFFont* f = Load(c.Font, {{51, "<< /Type /FontDescriptor /FontName /BookAntiqua /Flags 34 >>"}});
    ASSERT_TRUE(f);
    // Allows an error of one hundredth of the natural reach, for rounding in the scaled outline.
    EXPECT_NEAR(Reach(*f, "(M)"), c.Scale * natural, 0.01f * natural);
  }
}

TEST_F(FontLoad, DescriptorAscentRules) {
  // An /Ascent of 0, or of 1200 above the top of the box at 800, is replaced by 1000, while 700
  // lies within the box and is kept. Without a /FontBBox even a plausible 700 is not taken and the
  // ascent is 0.
  const struct {
    const char* entries;
    float ascent;
  } cases[] = {{"/FontBBox [0 -200 1000 800] /Ascent 0", 1000},
               {"/FontBBox [0 -200 1000 800] /Ascent 1200", 1000},
               {"/FontBBox [0 -200 1000 800] /Ascent 700 /Descent -150", 700},
               {"/Ascent 700", 0}};
  for (const auto& c : cases) {
    TPDFFont* f = Load("<< /Type /Font /Subtype /TrueType /BaseFont /Whatever /FontDescriptor 51 0 R >>",
                       {{51, std::string("<< /Type /FontDescriptor ") + c.entries + " >>"}});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->FAscent, c.ascent) << c.entries;
  }
}

TEST_F(FontLoad, TypeZeroNeedsExactlyOneCIDDescendant) {
  const std::string cid = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /X >>";
  // Two descendants are refused even when both are the same valid font, and the refused font
  // leaves no entry in the cache.
  EXPECT_FALSE(Load("<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [51 0 R 51 0 R] >>",
                    {{51, cid}}));
  EXPECT_EQ(fonts_->GetFontCount(), 0);
  // The descendant is itself a Type0 font that points back to object 50. It has to be refused by
  // its kind, as following it would lead round in a circle.
  EXPECT_FALSE(Load("<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [51 0 R] >>",
                    {{51, "<< /Type /Font /Subtype /Type0 /DescendantFonts [50 0 R] >>"}}));
  TPDFFont* f = Load("<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [51 0 R] >>", {{51, cid}});
  ASSERT_TRUE(f);
  // The descendant was loaded as well but takes no place of its own in the cache, and the font
  // keeps the number of the Type0 object, not of its descendant.
  EXPECT_EQ(fonts_->GetFontCount(), 1);
  EXPECT_EQ(f->FObjNum, 50);
  EXPECT_TRUE(f->FIsComposite);
  EXPECT_TRUE(f->FUnicode);
  // Without ToUnicode every code reports its byte.
  EXPECT_EQ(f->FDisplayCS['x'], "x");
}

TEST_F(FontLoad, CIDToGIDMapEntriesNeedBothBytes) {
  // 99 bytes: CID 48 has an entry, CID 49 only half of one.
  TPDFFont* f = Load("<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [51 0 R] >>",
                     {{51, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /X /DW 1000 /CIDToGIDMap 52 0 R >>"}},
                     {{52, {"", std::string(99, '\x01')}}});
  ASSERT_TRUE(f);
  vxtest::MessageCapture messages;
  TGraphicsConfiguration gc;
  gc.TextSize = 10;
  // Code 0030 is CID 48, whose entry is bytes 96 and 97, so it advances by the /DW of 1000.
  EXPECT_FLOAT_EQ(f->TextWidth(gc, std::string("\x00\x30", 2)), 1000 / 72.0f);
  // CID 49 would need bytes 98 and 99, but the last byte is 98. The code counts as unknown: it
  // adds no width, not even /DW, and is reported.
  EXPECT_FLOAT_EQ(f->TextWidth(gc, std::string("\x00\x31", 2)), 0);
  EXPECT_TRUE(messages.Contains("Non Composit Font / Unknown char: 1."));
}

TEST_F(FontLoad, ZeroTextSizeGivesFiniteWidths) {
  TPDFFont* f = Load("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  ASSERT_TRUE(f);
  TGraphicsConfiguration gc;
  // With size 0, spacing converted to glyph units by dividing by the size would be infinite. The
  // expected width therefore holds the three glyphs only and no spacing.
  gc.TextSize = 0;
  gc.CharSpacing = 1;
  gc.WordSpacing = 1;
  const float w = f->TextWidth(gc, "A B");
  EXPECT_TRUE(std::isfinite(w));
  EXPECT_FLOAT_EQ(w, (667 + 278 + 667) / 72.0f);
}

TEST_F(FontLoad, CaptureSplitsAtBlanksAndKeepsEmptyRuns) {
  TPDFFont* f = Load("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  ASSERT_TRUE(f);
  TGraphicsConfiguration gc;
  gc.TextSize = 10;
  gc.TextRise = 2;
  std::vector<std::pair<std::u16string, float>> runs;
  float y = 0;
  // The first blank ends the run "A", the second ends an empty run, and "B" remains. Empty runs
  // are kept, so the number of blanks can still be told.
  f->CaptureText(gc, IdentityMatrix, Items({"(A  B)"}), [&](const TCaptureRun& r) {
    runs.emplace_back(r.Text, r.X);
    y = r.Y;
  });
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].first, u"A");
  EXPECT_EQ(runs[1].first, u"");
  EXPECT_EQ(runs[2].first, u"B");
  // X is in thousandths of the text size: B starts after A and two blanks, 667 + 278 + 278 = 1223.
  EXPECT_FLOAT_EQ(runs[2].second, 667 + 278 + 278);
  // In the same units a rise of 2 at size 10 is 200, and Helvetica's descent of -207 is added, so
  // Y marks the bottom of the run.
  EXPECT_FLOAT_EQ(y, 200 - 207);
  // Capturing also moves the text matrix past the string, B included, this time in real units: 10
  // * 1890 / 1000 = 18.9.
  EXPECT_NEAR(gc.TM.e, 10 * (667 + 278 + 278 + 667) / 1000.0, 1e-4);
}

TEST(TrueTypeRasterizer, GlyphsWithoutKnownNamesAreFoundByCode) {
  // Glyph 1 at code 65 of a (1,0) subtable; no post names, no (3,1) subtable.
  using namespace vxtest;
  Be cmap;
  // One subtable for platform 1, encoding 0, at offset 12. It has format 0 and a length of 262: 6
  // bytes of header and one glyph byte for each of the 256 codes.
  cmap.u16(0).u16(1).u16(1).u16(0).u32(12).u16(0).u16(262).u16(0);
  for (int c = 0; c < 256; ++c) cmap.u8(c == 65 ? 1 : 0);
  // Glyph 0 is empty and glyph 1 a triangle, so a drawn figure can only be glyph 1.
  auto tables = GlyphFontTables({"", SimpleGlyph({{{0, 0, true}, {500, 700, true}, {900, 0, true}}})});
  tables["cmap"] = cmap.s;
  TFontTrueTypeRasterizer r("Sub");
  ASSERT_TRUE(r.LoadFromString(BuildSfnt(tables)));
  r.SetFlags(32);
  CountingCanvas canvas;
  TFontCharInfo ch;
  ch.Name = "g7";  // a subset name that neither the glyph list nor the Latin names know
  // Code 66 maps to glyph 0, so neither the name nor the code finds a glyph; nothing is drawn and
  // the name is reported.
  ch.CID = 66;
  vxtest::MessageCapture messages;
  r.Render(canvas, 0, 0, IdentityMatrix, ch);
  EXPECT_EQ(canvas.figures, 0);
  EXPECT_TRUE(messages.Contains("can not create Glyph for char g7."));
  ch.Name = "g8";
  // Code 65 maps to glyph 1, so a name just as unknown now leads to a figure through its code.
  ch.CID = 65;
  r.Render(canvas, 0, 0, IdentityMatrix, ch);
  EXPECT_EQ(canvas.figures, 1);
}

// An embedded program draws its glyph 0 for a code or glyph index without another glyph (subset
// programs keep real glyphs there); a name without a glyph, or an installed substitute, draws
// nothing there.
TEST(TrueTypeRasterizer, EmbeddedProgramsDrawGlyphZero) {
  using namespace vxtest;
  // Glyph 0 a triangle, glyph 1 a square; the (3,0) subtable maps only 0xF041 to glyph 1.
  Be cmap;
  cmap.u16(0).u16(1).u16(3).u16(0).u32(12);
  cmap.u16(4).u16(32).u16(0).u16(4).u16(4).u16(1).u16(0);  // format 4, two segments
  // Format 4 adds a delta to the code modulo 65536. The first segment covers 0xF041 alone, and
  // 0xF041 + (1 - 0xF041) gives glyph 1. The closing segment maps 0xFFFF + 1 to glyph 0.
  cmap.u16(0xF041).u16(0xFFFF).u16(0).u16(0xF041).u16(0xFFFF).u16(uint16_t(1 - 0xF041)).u16(1).u16(0).u16(0);
  auto tables = GlyphFontTables({SimpleGlyph({{{0, 0, true}, {500, 700, true}, {900, 0, true}}}),
                                 SimpleGlyph({{{0, 0, true}, {0, 500, true}, {500, 500, true}, {500, 0, true}}})});
  tables["cmap"] = cmap.s;
  const std::string program = BuildSfnt(tables);
  const struct {
    const char* Name;
    bool Composite, ByName;
    int Glyph;  // composite glyph index, or the byte code
  } chars[] = {{"code without a cmap entry", false, false, 0x42},
               {"code with one", false, false, 0x41},
               {"glyph index 0", true, false, 0},
               {"name without a glyph", false, true, 0x42}};
  for (bool embedded : {true, false}) {
    TFontTrueTypeRasterizer r("Sub");
    // The same bytes go in by two ways: LoadFromString makes the program count as embedded,
    // LoadFromView as an installed face.
    ASSERT_TRUE(embedded ? r.LoadFromString(program) : r.LoadFromView(program, nullptr));
    for (const auto& c : chars) {
      SCOPED_TRACE(std::string(c.Name) + (embedded ? " embedded" : " installed"));
      // Flag 32 marks the font as nonsymbolic, for lookup by name; 4 marks it as symbolic, for
      // lookup by code through the (3,0) subtable.
      r.SetFlags(c.ByName ? 32 : 4);
      TFontCharInfo ch;
      // The name carries the kind of lookup: "zz" is no known glyph name, "0g" is a glyph index of
      // a composite font, and "66c" is a plain code.
      ch.Name = c.ByName ? "zz" : std::to_string(c.Glyph) + (c.Composite ? "g" : "c");
      ch.Composite = c.Composite;
      ch.CompositeID = c.Composite ? c.Glyph : 0;
      ch.HasCID = !c.Composite && !c.ByName;
      ch.CID = c.Composite ? 0 : c.Glyph;
      CountingCanvas canvas;
      r.Render(canvas, 0, 0, IdentityMatrix, ch);
      // Code 0x41 finds the square through 0xF041 whether the program is embedded or not. All
      // other rows end at glyph 0, whose triangle shows as 2 segments only when the program is
      // embedded and the lookup was not by name.
      const bool square = !c.Composite && c.Glyph == 0x41;
      EXPECT_EQ(canvas.segments, square ? 3 : embedded && !c.ByName ? 2 : 0);  // lines besides the closing one
    }
  }
}

TEST(FindStandardFont, NamesAndCommaStyles) {
  // 0 means that no standard font matches, so real numbers start at 1. "Arial-Bold,Italic" gives
  // 6, the same as "Arial,Bold": the style after the comma is not combined with the one already in
  // the name.
  const struct {
    const char* name;
    int32_t index;
  } cases[] = {{"Helvetica", 5}, {"Arial,Bold", 6}, {"Arial-Bold,Italic", 6}, {"Times-Roman", 9},
               {"ZapfDingbats", 14}, {"Symbol", 13}, {"Garamond", 0}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(FindStandardFont(c.name), c.index) << c.name;
}

}  // namespace
