// Type 1 programs and charstrings: the glyph command stream, shapes, program layouts, and
// malformed programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "FontProgramBuilder.h"
#include "ShapeText.h"
#include "fonts/uFontType1.h"
#include "support/MessageCapture.h"

using namespace vx;
using namespace vxtest;

namespace {

// The conventional flex and hint-replacement subroutines, then a few of our own.
const std::vector<std::string> kSubrs = {
    "3 0 callothersubr pop pop setcurrentpoint return",  // 0: end of flex
    "0 1 callothersubr return",                          // 1: start of flex
    "0 2 callothersubr return",                          // 2: flex point
    "return",                                            // 3: hint replacement target
    "1 3 callothersubr pop callsubr return",             // 4: hint replacement
    "5 callsubr return",                                 // 5: calls itself
    "100 0 rlineto return",                              // 6
};

// Decodes a glyph and returns its commands on one line. The result of DecodeGlyph is not checked,
// so a glyph that cannot be decoded shows up as an empty text.
std::string Commands(TFontType1Parser& P, const std::string& Name) {
  TFontCmdStack c;
  P.DecodeGlyph(Name, c);
  std::string s = c.GetOutput();
  // The commands are separated by carriage returns, which would make the expected strings hard to
  // read.
  std::replace(s.begin(), s.end(), '\r', ' ');
  return s;
}

std::unique_ptr<TFontType1PFBParser> LoadPtr(const Type1Spec& S) {
  const Type1Program prog = BuildType1(S);
  auto p = std::make_unique<TFontType1PFBParser>();
  // An ASSERT returns without a value and does not compile in a function that returns one, hence
  // EXPECT.
  EXPECT_TRUE(p->LoadFromData(prog.Data, prog.L1, prog.L2, prog.L3));
  return p;
}

TEST(Type1CharStrings, InterpretsIntoNormalisedCommands) {
  struct Case {
    // Operators take their operands from the top of the stack and leave the rest. The byte case
    // pushes 0, 620, -108 and 256: the first rlineto takes (-108, 256) and the second (0, 620). In
    // the same way rrcurveto uses the last six of eight numbers.
    const char* Code;
    // Expected commands. Horizontal and vertical forms become the general ones with zeros filled
    // in, and a division by zero gives 0.
    const char* Commands;
  } cases[] = {
      {"50 600 hsbw 0 0 rmoveto 100 hlineto 100 vlineto -100 hlineto closepath endchar",
       "hsbw(50, 600) rmoveto(0, 0) rlineto(100, 0) rlineto(0, 100) rlineto(-100, 0) closepath()"},
      {"10 20 30 40 vhcurveto 10 20 30 40 hvcurveto", "rrcurveto(0, 10, 20, 30, 40, 0) rrcurveto(10, 0, 20, 30, 0, 40)"},
      {"bytes:8bf900fb00ff00000100 rlineto rlineto", "rlineto(-108, 256) rlineto(0, 620)"},
      {"7 2 div 7 0 div rlineto", "rlineto(3.5, 0)"},
      {"1 2 3 4 5 6 7 8 rrcurveto", "rrcurveto(3, 4, 5, 6, 7, 8)"},
      {"20 30 500 0 sbw 0 0 rmoveto", "sbw(20, 30, 500, 0) rmoveto(0, 0)"},
      // Flex: seven points through othersubrs 1 and 2, then the end point and setcurrentpoint.
      {"1 callsubr 5 0 rmoveto 2 callsubr 10 10 rmoveto 2 callsubr 10 10 rmoveto 2 callsubr 10 0 rmoveto 2 callsubr "
       "10 0 rmoveto 2 callsubr 10 -10 rmoveto 2 callsubr 10 -10 rmoveto 2 callsubr 50 165 100 0 callsubr",
       "flex(5, 0, 10, 10, 10, 10, 10, 0, 10, 0, 10, -10, 10, -10) setcurrentpoint(165, 100)"},
      // Hint replacement calls subroutine 3, not the one named.
      {"6 4 callsubr 0 0 rmoveto", "rmoveto(0, 0)"},
      {"7 callsubr 1 2 rlineto", "rlineto(1, 2)"},         // index equal to the count
      {"5 callsubr 1 2 rlineto", ""},                       // a self-calling subroutine ends the glyph
      {"6 callsubr 6 callsubr", "rlineto(100, 0) rlineto(100, 0)"},
      {"1 2 dotsection rlineto", "rlineto(1, 2)"},          // ignored escapes keep their operands
      {"1 2 rlineto endchar 3 4 rlineto", "rlineto(1, 2) rlineto(3, 4)"},  // endchar does not stop
  };
  Type1Spec s;
  // Seven subroutines, 0 to 6. A call to 7 is therefore just out of range: it is passed over and
  // the glyph goes on.
  s.Subrs = kSubrs;
  // Every case is a glyph of one font, so the cases share the subroutines; the name is g and the
  // index of the case.
  for (auto& c : cases) s.Glyphs.push_back({"g" + std::to_string(s.Glyphs.size()), c.Code});
  auto pp = LoadPtr(s);
  TFontType1PFBParser& p = *pp;
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Commands(p, "g" + std::to_string(i)), cases[i].Commands) << cases[i].Code;
}

TEST(Type1CharStrings, FanningSubroutineCallsEndTheGlyph) {
  // Each subroutine calls the next one 30 times: 30^9 calls without a bound on the work.
  Type1Spec s;
  for (int i = 0; i < 9; ++i) {
    std::string code;
    // Subroutine i calls i + 1, so the nesting is ten deep at most and a limit on depth alone
    // would not stop the work.
    for (int k = 0; k < 30; ++k) code += std::to_string(i + 1) + " callsubr ";
    s.Subrs.push_back(code + "return");
  }
  // Subroutine 9, the bottom of the chain, is the one that adds a command.
  s.Subrs.push_back("1 0 rlineto return");
  s.Glyphs = {{"g", "0 0 hsbw 0 callsubr"}};
  auto pp = LoadPtr(s);
  TFontCmdStack c;
  // Running into the bound still counts as decoded, with the commands gathered so far.
  EXPECT_TRUE(pp->DecodeGlyph("g", c));
  EXPECT_LT(c.Count(), 1 << 20);
}

TEST(Type1CharStrings, ReportsUnknownOperatorsAndGoesOn) {
  Type1Spec s;
  // Operator 0 has no meaning in a charstring. The last byte, 0xF7, opens a two-byte number whose
  // second byte is not there, and is reported as command 247.
  s.Glyphs = {{"g", "op:0 10 20 rlineto bytes:f7"}};
  auto pp = LoadPtr(s);
  TFontType1PFBParser& p = *pp;
  // Started after the load, so it holds the messages of decoding alone.
  MessageCapture m;
  EXPECT_EQ(Commands(p, "g"), "rlineto(10, 20)");
  EXPECT_TRUE(m.Contains("PFB Parser: Unknown font command: 0"));
  EXPECT_TRUE(m.Contains("PFB Parser: Unknown font command: 247"));
}

TEST(Type1CharStrings, MissingGlyphIsReportedAndGivesAnEmptyShape) {
  Type1Spec s;
  // The second glyph exists but has a charstring without any bytes; it is reported in the same way
  // as a name that is not there.
  s.Glyphs = {{"g", "0 0 hsbw"}, {"empty", ""}};
  auto pp = LoadPtr(s);
  TFontType1PFBParser& p = *pp;
  MessageCapture m;
  EXPECT_TRUE(p.CreateGliphShape("nothere")->Commands().empty());
  EXPECT_TRUE(m.Contains("Can not decode char nothere"));
  EXPECT_TRUE(p.CreateGliphShape("empty")->Commands().empty());
  EXPECT_TRUE(m.Contains("Can not decode char empty"));
}

TEST(Type1CharStrings, SeacComposesBaseAndAccent) {
  Type1Spec s;
  // The last two numbers of seac are codes in StandardEncoding: 65 is A, 66 is B, 67 is C and 194
  // is acute.
  s.Glyphs = {{"A", "20 600 hsbw 0 0 rmoveto 100 0 rlineto closepath endchar"},
              {"acute", "30 300 hsbw 0 0 rmoveto 0 50 rlineto closepath endchar"},
              {"Aacute", "20 600 hsbw 30 200 150 65 194 seac"},
              {"B", "0 500 hsbw 0 0 0 66 194 seac"},  // its own base: the nested accent is refused
              {"C", "0 500 hsbw 0 0 0 67 1000 seac 5 5 rmoveto"}};
  auto pp = LoadPtr(s);
  TFontType1PFBParser& p = *pp;
  // The accent begins at the composite's side bearing plus the offset of seac: 20 + 200 = 220, and
  // 150 up. The base keeps its own bearing of 20.
  EXPECT_EQ(ShapeText(*p.CreateGliphShape("Aacute")), "M 20 0 L 120 0 Z M 220 150 L 220 200 Z");
  // B names itself as the base. The nested seac is not followed, which ends the recursion, and the
  // accent is drawn once, at 0 + 0; its own bearing of 30 does not move it.
  EXPECT_EQ(ShapeText(*p.CreateGliphShape("B")), "M 0 0 L 0 50 Z");
  // Code 1000 lies outside the encoding. The base is left out too, and the rmoveto after seac
  // still runs.
  EXPECT_EQ(ShapeText(*p.CreateGliphShape("C")), "M 5 5");  // no accent name: nothing composed
}

TEST(Type1Shapes, ReplaysCommandsAsAbsoluteSegments) {
  struct Case {
    // Commands are put on the stack directly, without a charstring, so that just the replay is
    // tested.
    std::vector<std::pair<TFontOperator, std::vector<float>>> Cmds;
    // In the flex case the first two moves, (5,0) and (10,10), add up to the first control point:
    // 100 + 15 and 100 + 10 give (115,110). The thirteenth number of t2flex, 50, draws nothing.
    // The seac case starts its accent at 40 + 200 = 240.
    const char* Shape;
  } cases[] = {
      {{{TFontOperator::hsbw, {50, 500}}, {TFontOperator::rmoveto, {10, 20}}, {TFontOperator::rlineto, {100, 0}},
        {TFontOperator::closepath, {}}},
       "M 60 20 L 160 20 Z"},
      {{{TFontOperator::sbw, {20, 30, 500, 0}}, {TFontOperator::rmoveto, {0, 0}}}, "M 20 30"},
      {{{TFontOperator::setcurrentpoint, {100, 100}},
        {TFontOperator::flex, {5, 0, 10, 10, 10, 10, 10, 0, 10, 0, 10, -10, 10, -10}}},
       "C 115 110 125 120 135 120 C 145 120 155 110 165 100"},
      {{{TFontOperator::t2flex, {10, 0, 0, 20, 30, 0, 10, 0, 20, -20, 10, 0, 50}}},
       "C 10 0 10 20 40 20 C 50 20 70 0 80 0"},
      {{{TFontOperator::hsbw, {40, 600}}, {TFontOperator::seac, {30, 200, 150}}, {TFontOperator::hsbw, {30, 300}},
        {TFontOperator::rmoveto, {0, 0}}},
       "M 240 150"},
  };
  for (auto& c : cases) {
    TFontCmdStack cmds;
    // Takes the number of parameters and a pointer to the first.
    for (auto& [op, params] : c.Cmds) cmds.AddCommand(op, int32_t(params.size()), params.data());
    TGenericShape shape;
    TFontType1Parser::ReplayCommands(cmds, shape);
    EXPECT_EQ(ShapeText(shape), c.Shape);
  }
}

TEST(Type1Shapes, CommandStackKeepsEveryCommand) {
  TFontCmdStack c;
  float params[100];
  for (int i = 0; i < 21; ++i) {
    params[0] = float(i), params[1] = float(-i);
    c.AddCommand(TFontOperator::rlineto, 2, params);
  }
  ASSERT_EQ(c.Count(), 21);
  const TFontCommand e = c.GetEntry(20);
  EXPECT_EQ(e.Command, TFontOperator::rlineto);
  // Two values come back, the count given to AddCommand, not the hundred of the array.
  EXPECT_EQ(e.Params, (TSingleArray{20, -20}));
}

TEST(Type1Program, GlyphListKeepsDuplicatesAndFindsTheFirst) {
  Type1Spec s;
  // The width repeats the index, so the decoded command shows which glyph a name led to.
  for (int i = 0; i < 256; ++i) s.Glyphs.push_back({"n" + std::to_string(i), "0 " + std::to_string(i) + " hsbw"});
  s.Glyphs.push_back({"A", "1 1 hsbw"});
  s.Glyphs.push_back({"A", "2 2 hsbw"});
  auto pp = LoadPtr(s);
  TFontType1PFBParser& p = *pp;
  // 256 numbered glyphs and both entries named A.
  EXPECT_EQ(p.Items(), 258);
  for (int i = 0; i < 256; i += 51) EXPECT_EQ(Commands(p, "n" + std::to_string(i)), "hsbw(0, " + std::to_string(i) + ")");
  // A lookup by name gives the earlier of two equal names, here the one with width 1.
  EXPECT_EQ(Commands(p, "A"), "hsbw(1, 1)");
}

TEST(Type1Program, LearnsProcedureNamesAndLenIV) {
  struct Case {
    const char* RD;
    const char* ND;
    const char* NP;
    // How many filler bytes stand before a charstring once it is decrypted; -1 means the
    // charstrings are not encrypted at all.
    int LenIV;
    // When false the program does not state lenIV, and the parser has to assume the standard 4.
    bool Write;
  } cases[] = {{"RD", "ND", "NP", 4, false}, {"-|", "|-", "|", 4, true}, {"RD", "ND", "NP", 0, true},
               {"RD", "ND", "NP", -1, true}, {"RD", "ND", "NP", 2, true}};
  for (auto& c : cases) {
    Type1Spec s;
    s.RD = c.RD, s.ND = c.ND, s.NP = c.NP, s.LenIV = c.LenIV, s.WriteLenIV = c.Write;
    s.Subrs = {"0 0 rmoveto return"};
    s.Glyphs = {{"a", "50 600 hsbw 0 callsubr 10 20 rlineto"}};
    auto pp = LoadPtr(s);
  TFontType1PFBParser& p = *pp;
    EXPECT_EQ(p.RD(), c.RD);
    EXPECT_EQ(p.NP(), c.NP);
    EXPECT_EQ(p.LenIV(), c.LenIV);
    EXPECT_EQ(p.SubrCount(), 1u);
    // A wrong lenIV would drop or keep bytes of the charstrings, so the glyph and its subroutine
    // would decode into other commands.
    EXPECT_EQ(Commands(p, "a"), "hsbw(50, 600) rmoveto(0, 0) rlineto(10, 20)") << c.RD << " " << c.LenIV;
  }
}

TEST(Type1Program, ReadsMatrixEncodingAndBoundingBox) {
  struct Case {
    const char* Clear;
    // The expected matrix is the font matrix times 1000, so 0.0005 gives 0.5.
    TPDFMatrix M;
    const char* Code65;
    // Code 67 is not set by the custom encoding below and still reads as C there, so codes an
    // array leaves out keep their standard names.
    const char* Code67;
  };
  // Builds the expected matrix for the cases with the same scale on both axes.
  auto S = [](float s) { return MakeMatrix(s, 0, 0, s, 0, 0); };
  const Case cases[] = {
      {"/FontMatrix [0.0005 0 0 0.0005 0 0] readonly def\n/Encoding StandardEncoding def\n", S(0.5f), "A", "C"},
      {"/FontMatrix [1e-3 0 0 1e-3 0 0] readonly def\n", S(1), "A", "C"},
      {"/FontMatrix [4.8828125E-4 0 0 4.8828125E-4 0 0] def\n", S(0.48828125f), "A", "C"},
      {"/FontMatrix [0 0 0 0 0 0] def\n", S(1), "A", "C"},
      // An oblique or mirrored program keeps its whole matrix.
      {"/FontMatrix [0.001 0 0.000167 0.001 0 0 ] readonly def\n", MakeMatrix(1, 0, 0.167f, 1, 0, 0), "A", "C"},
      {"/FontMatrix[0.001 0.002 0.003 -0.004 0.01 0]readonly def\n", MakeMatrix(1, 2, 3, -4, 10, 0), "A", "C"},
      {"/FontMatrix [0.001 0 0.002 0 0 0] def\n", S(1), "A", "C"},
      // Dictionaries and stray bytes before the matrix do not end the reading.
      {"/FontInfo 2 dict dup begin\n/GlyphNames2Unicode <<\n>> def\n/X <</a 1>> def\nend readonly def\n> )\n"
       "/FontMatrix [0.0005 0 0 0.0005 0 0] readonly def\n",
       S(0.5f), "A", "C"},
      {"/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 65 /B put\ndup 66 /A put\nreadonly def\n", S(1),
       "B", "C"},
  };
  for (auto& c : cases) {
    Type1Spec s;
    s.ClearExtra = c.Clear;
    s.Glyphs = {{"a", "0 0 hsbw"}};
    auto pp = LoadPtr(s);
  TFontType1PFBParser& p = *pp;
    // A matrix that cannot be inverted is replaced by the identity. That holds for all zeros and
    // for [0.001 0 0.002 0 0 0], whose determinant is 0.001 * 0 - 0 * 0.002 = 0.
    EXPECT_EQ(p.Matrix(), c.M) << c.Clear;
    EXPECT_EQ(p.Encoding()[65], c.Code65);
    EXPECT_EQ(p.Encoding()[67], c.Code67);
    ASSERT_TRUE(p.HasFontBBox());
    EXPECT_EQ(p.FontBBox()[1], -200);
  }
}

TEST(Type1Program, BareAndSegmentedProgramsLoadAlike) {
  Type1Spec s;
  s.Glyphs = {{"a", "0 0 hsbw 1 2 rlineto"}, {"b", "0 0 hsbw 3 4 rlineto"}};
  const Type1Program prog = BuildType1(s);
  auto Seg = [](int Type, const std::string& B) {
    std::string h{char(128), char(Type)};
    for (int k = 0; k < 4; ++k) h += char((B.size() >> (8 * k)) & 0xFF);
    return h + B;
  };
  // These segments have no end marker behind them, so the parser must also accept data that simply
  // stops.
  const std::string pfb = Seg(1, prog.Data.substr(0, prog.L1)) + Seg(2, prog.Data.substr(prog.L1, prog.L2)) +
                          Seg(1, prog.Data.substr(prog.L1 + prog.L2));
  struct Form {
    std::string Data;
    // Lengths as a PDF declares them. The forms cover right ones, missing ones, an L2 running 1000
    // bytes past the end and an L1 that falls before or after the true boundary.
    int64_t L1, L2, L3;
  } forms[] = {{prog.Data, prog.L1, prog.L2, prog.L3},
               {prog.Data, prog.L1, prog.L2, 0},
               {pfb, prog.L1, prog.L2, prog.L3},
               {pfb, 0, 0, 0},
               {prog.Data, 0, prog.L2, prog.L3},
               {prog.Data, prog.L1, prog.L2 + 1000, prog.L3},
               {prog.Data, prog.L1 - 1, prog.L2 + 1, prog.L3},  // /Length1 short of the line end
               {prog.Data, prog.L1 + 10, prog.L2, prog.L3}};     // wrong lengths: cut at eexec
  for (auto& f : forms) {
    TFontType1PFBParser p;
    ASSERT_TRUE(p.LoadFromData(f.Data, f.L1, f.L2, f.L3));
    // Glyph b is the last in the program, so decoding it shows that the encrypted portion was cut
    // and decrypted right up to there.
    EXPECT_EQ(Commands(p, "b"), "hsbw(0, 0) rlineto(3, 4)");
  }
  // The hexadecimal form of the encrypted portion, in lines.
  std::string hex;
  for (size_t i = 0; i < size_t(prog.L2); ++i) {
    static const char* const digits = "0123456789abcdef";
    const uint8_t b = uint8_t(prog.Data[size_t(prog.L1) + i]);
    hex += digits[b >> 4], hex += digits[b & 15];
    // 32 bytes make 64 digits to a line, and the reader has to skip the line ends between them.
    if (i % 32 == 31) hex += "\r\n";
  }
  TFontType1PFBParser p;
  // The second length is that of the text, with digits and line ends, not that of the bytes they
  // stand for.
  ASSERT_TRUE(p.LoadFromData(prog.Data.substr(0, size_t(prog.L1)) + hex, prog.L1, int64_t(hex.size()), 0));
  EXPECT_EQ(Commands(p, "b"), "hsbw(0, 0) rlineto(3, 4)");
}

TEST(Type1Program, TheFirstOfTwoSubroutineArraysCounts) {
  Type1Spec s;
  s.Subrs = {"1 0 rlineto return"};
  // Written as a second array with another drawing, so the command below tells which of the two
  // was kept.
  s.LaterSubrs = {"0 1 rlineto return"};
  s.Glyphs = {{"a", "0 600 hsbw 0 callsubr endchar"}};
  auto p = LoadPtr(s);
  EXPECT_EQ(p->SubrCount(), 1u);
  EXPECT_EQ(Commands(*p, "a"), "hsbw(0, 600) rlineto(1, 0)");
}

TEST(Type1Program, MalformedProgramsLoadWhatTheyHoldOrFail) {
  Type1Spec s;
  s.Subrs = kSubrs;
  // The glyphs call the self-calling subroutine 5 and the hint replacement in 4, so building them
  // after a cut also runs subroutine calls against arrays that may be incomplete.
  for (int i = 0; i < 20; ++i) s.Glyphs.push_back({"g" + std::to_string(i), "0 0 hsbw 5 callsubr 6 callsubr 4 callsubr"});
  const Type1Program prog = BuildType1(s);
  // Cut anywhere, the declared lengths unchanged: no crash; the glyphs read before the cut load.
  size_t loaded = 0;
  for (size_t cut = 0; cut < prog.Data.size(); cut += 7) {
    TFontType1PFBParser p;
    if (p.LoadFromData(prog.Data.substr(0, cut), prog.L1, prog.L2, prog.L3)) {
      ++loaded;
      // The shapes are thrown away; what matters is that building them from damaged data comes to
      // an end.
      for (auto& c : p.Chars()) p.CreateGliphShape(c.CharName);
    }
  }
  // Keeps the loop honest: if each cut failed to load, no glyph would have been built.
  EXPECT_GT(loaded, 0u);
  // No eexec, no CharStrings: no glyphs, a failed load.
  TFontType1PFBParser p;
  // The same parser goes through these failures and then loads a program below, so a failed load
  // must leave nothing behind that disturbs the next.
  EXPECT_FALSE(p.LoadFromData(prog.Data.substr(0, size_t(prog.L1) - 8), 0, 0, 0));
  EXPECT_FALSE(p.LoadFromData(std::string(500, 'x'), 100, 200, 0));
  EXPECT_FALSE(p.LoadFromData("", 0, 0, 0));
  // A huge declared byte count or subroutine index sizes nothing beyond the data.
  std::string text = prog.Data.substr(0, size_t(prog.L1));
  // The encrypted portion begins with four filler bytes, which the parser drops after decryption.
  const std::string evil = std::string(4, '\0') +
                           "/Private 8 dict begin /RD {string currentfile exch readstring pop} def /Subrs 2 array "
                           "dup 2000000000 5 RD abcde NP dup 1 3 RD xyz NP ND /CharStrings 4000000000 dict "
                           "/a 999999999 RD q";
  EXPECT_TRUE(p.LoadFromData(text + EncryptType1(55665, evil), int64_t(text.size()), int64_t(evil.size()), 0));
  // Glyph a declares 999999999 bytes where one follows; it still counts as a glyph.
  EXPECT_EQ(p.Items(), 1);
  // The array was declared with two entries, so index 2000000000 must not make it grow.
  EXPECT_LE(p.SubrCount(), 2u);
}

}  // namespace

namespace {

TEST(Type1Rasterizer, CachesShapesAndScalesByTheGlyphMatrix) {
  Type1Spec s;
  s.ClearExtra = "/FontMatrix [0.0005 0 0 0.0005 0 0] readonly def\n";
  s.Glyphs = {{"a", "0 0 hsbw 1000 0 rmoveto"}};
  const Type1Program prog = BuildType1(s);
  auto parser = std::make_unique<TFontType1PFBParser>();
  ASSERT_TRUE(parser->LoadFromData(prog.Data, prog.L1, prog.L2, prog.L3));
  TFontType1Rasterizer r("Test");
  // Without a parser there is no encoding to return, and the call throws.
  EXPECT_THROW(r.GetType1BuiltInEncoding(), std::exception);
  // Ownership moves to the rasterizer; the local pointer is empty from here on.
  r.SetParser(std::move(parser));
  EXPECT_EQ(r.GetType1BuiltInEncoding()[65], "A");
  const TGenericShape& a = r.GetShape("a");
  // The same address shows that the second call was served from the cache and built nothing new.
  EXPECT_EQ(&r.GetShape("a"), &a);
  // (1000, 0) lands at 500 glyph units; the origin offset 300 is not scaled.
  EXPECT_EQ(ShapeText(a, r.GlyphMatrix(300, 0, IdentityMatrix)), "M 800 0");
  MessageCapture m;
  EXPECT_TRUE(r.GetShape("missing").Commands().empty());
  // The empty shape of a missing glyph is cached as well, which is why the second request does not
  // report it again.
  EXPECT_TRUE(r.GetShape("missing").Commands().empty());
  EXPECT_EQ(m.Texts().size(), 1u);  // reported once per font
  // "a" and the empty shape of "missing".
  EXPECT_EQ(r.CachedShapes(), 2u);
}

TEST(Type1Rasterizer, ShapesOfCodesFollowTheirNames) {
  Type1Spec s;
  s.Glyphs = {{"a", "0 0 hsbw 100 0 rmoveto"}, {"b", "0 0 hsbw 200 0 rmoveto"}};
  const Type1Program prog = BuildType1(s);
  auto parser = std::make_unique<TFontType1PFBParser>();
  ASSERT_TRUE(parser->LoadFromData(prog.Data, prog.L1, prog.L2, prog.L3));
  TFontType1Rasterizer r("Test");
  r.SetParser(std::move(parser));
  const TGenericShape& a = r.GetShape("a");
  // Asked for twice, so that both the first lookup of a code and the repeated one are covered.
  // Either way the code leads to the shape cached under the name, not to a copy.
  EXPECT_EQ(&r.GetShapeOfCode(65, "a"), &a);
  EXPECT_EQ(&r.GetShapeOfCode(65, "a"), &a);
  // The same code under another name (another font's encoding, a differences array) is that
  // name's glyph, and the first one comes back with its name.
  EXPECT_EQ(&r.GetShapeOfCode(65, "b"), &r.GetShape("b"));
  EXPECT_EQ(&r.GetShapeOfCode(65, "a"), &a);
  // Two codes with one name share one shape.
  EXPECT_EQ(&r.GetShapeOfCode(66, "a"), &a);
  // A new program forgets the shapes of the old one.
  auto again = std::make_unique<TFontType1PFBParser>();
  ASSERT_TRUE(again->LoadFromData(prog.Data, prog.L1, prog.L2, prog.L3));
  // The references taken before belong to the old program's shapes, so a is not used after this.
  r.SetParser(std::move(again));
  EXPECT_EQ(r.CachedShapes(), 0u);
  // Code 65 was last used with the old program. The lookup has to build the shape anew instead of
  // returning what the code stood for before.
  EXPECT_EQ(ShapeText(r.GetShapeOfCode(65, "b"), IdentityMatrix), ShapeText(r.GetShape("b"), IdentityMatrix));
  EXPECT_EQ(&r.GetShapeOfCode(65, "b"), &r.GetShape("b"));
}

}  // namespace
