// CFF programs and Type 2 charstrings: DICT numbers, the glyph command stream, CID-keyed fonts,
// the OpenType wrapper and malformed programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "FontProgramBuilder.h"
#include "ShapeText.h"
#include "fonts/CFFData.h"
#include "fonts/uFontType1.h"
#include "support/MessageCapture.h"

using namespace vx;
using namespace vxtest;

namespace {

std::string Commands(TFontType1Parser& P, const std::string& Name) {
  TFontCmdStack c;
  P.DecodeGlyph(Name, c);
  std::string s = c.GetOutput();
  std::replace(s.begin(), s.end(), '\r', ' ');
  return s;
}

std::unique_ptr<TFontType1CFFParser> Load(const std::string& Data) {
  auto p = std::make_unique<TFontType1CFFParser>();
  EXPECT_TRUE(p->LoadFromString(Data));
  return p;
}

TEST(CFFDict, ReadsEveryNumberEncoding) {
  struct Case {
    std::string Bytes;
    double Value;
  } cases[] = {{"\x1c\xff\x9c", -100},         {std::string("\x1d\x00\x01\x00\x00", 5), 65536},
               {"\x1e\x1a\x5f", 1.5},          {"\x1e\xe2\xb1\xff", -20},
               {"\x1e\x1c\x3f", 0.001},        {"\x1e\x4a\x88\x28\x12\x5c\x4f", 4.8828125e-4},
               {std::string("\xf7\x00", 2), 108}, {std::string("\xfb\x00", 2), -108},
               {"\x8b", 0}};
  for (auto& c : cases) {
    const TCFFDict d = ParseCFFDict(c.Bytes + char(17));
    ASSERT_EQ(d.count(17), 1u);
    ASSERT_EQ(d.at(17).size(), 1u);
    EXPECT_DOUBLE_EQ(d.at(17)[0], c.Value);
  }
  const TCFFDict d = ParseCFFDict(std::string("\x8c\x8d\xff\x8e\x0c\x07", 6));  // 255 is skipped
  EXPECT_EQ(d.at(1207), (std::vector<double>{1, 2, 3}));
}

TEST(Type2CharStrings, InterpretsIntoNormalisedCommands) {
  struct Case {
    const char* Code;
    const char* Commands;
  } cases[] = {
      {"5 10 20 rmoveto 3 4 5 rmoveto", "rmoveto(10, 20) rmoveto(3, 4)"},
      {"500 10 hmoveto 20 vmoveto", "rmoveto(10, 0) rmoveto(0, 20)"},
      {"10 20 30 40 hstem hintmask bytes:ff 10 20 rmoveto", "rmoveto(10, 20)"},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 vstemhm hintmask bytes:ffff 1 2 rmoveto", "rmoveto(1, 2)"},
      {"9 1 2 3 4 hstemhm 5 6 hintmask bytes:ff 7 8 rmoveto", "rmoveto(7, 8)"},
      {"0 0 rmoveto 10 20 30 hlineto 10 20 vlineto",
       "rmoveto(0, 0) rlineto(10, 0) rlineto(0, 20) rlineto(30, 0) rlineto(0, 10) rlineto(20, 0)"},
      {"1 2 3 4 5 vhcurveto 1 2 3 4 vhcurveto", "rrcurveto(0, 1, 2, 3, 4, 5) rrcurveto(0, 1, 2, 3, 4, 0)"},
      {"1 2 3 4 5 6 7 8 9 hvcurveto", "rrcurveto(1, 0, 2, 3, 0, 4) rrcurveto(0, 5, 6, 7, 8, 9)"},
      {"1 2 3 4 5 6 vhcurveto 1 2 rlineto", "rlineto(1, 2)"},
      {"1 2 3 4 5 vvcurveto 1 2 3 4 hhcurveto", "rrcurveto(1, 2, 3, 4, 0, 5) rrcurveto(1, 0, 2, 3, 4, 0)"},
      {"1 2 3 4 5 6 7 8 rcurveline", "rrcurveto(1, 2, 3, 4, 5, 6) rlineto(7, 8)"},
      {"1 2 3 4 5 6 7 8 rlinecurve", "rlineto(1, 2) rrcurveto(3, 4, 5, 6, 7, 8)"},
      {"fixed:1.5 fixed:-2.25 rlineto", "rlineto(1.5, -2.25)"},
      {"3 4 add 7 2 div rlineto 7 0 div 1 0 or rlineto", "rlineto(7, 3.5) rlineto(0, 1)"},
      {"5 6 exch rlineto 5 6 7 1 index rlineto", "rlineto(6, 5) rlineto(5, 6) rlineto(7, 6)"},
      {"1 2 3 3 1 roll 0 rlineto", "rlineto(3, 1) rlineto(2, 0)"},
      {"2 3 mul 9 sqrt rlineto -4 abs 4 neg rlineto", "rlineto(6, 3) rlineto(4, -4)"},
      {"1 1 eq 0 not rlineto 1 0 and 8 drop 1 rlineto", "rlineto(1, 1) rlineto(0, 1)"},
      {"7 3 put 3 get 3 get rlineto 1 2 4 3 ifelse 2 1 3 4 ifelse rlineto", "rlineto(7, 7) rlineto(2, 2)"},
      {"10 0 20 30 10 20 10 hflex", "t2flex(10, 0, 0, 20, 30, 0, 10, 0, 20, -20, 10, 0)"},
      {"10 2 10 2 10 2 10 2 10 2 7 flex1", "t2flex(10, 2, 10, 2, 10, 2, 10, 2, 10, 2, 7, -10, 0.5)"},
      {"1 2 3 4 5 6 7 8 9 10 11 12 50 flex", "t2flex(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 50)"},
      {"1 2 3 4 5 6 7 8 9 hflex1", "t2flex(1, 2, 3, 4, 5, 0, 6, 0, 7, 8, 9, -14)"},
      {"0 0 rmoveto -107 callsubr -106 callgsubr", "rmoveto(0, 0) rlineto(100, 0) rlineto(0, 7)"},
      {"0 0 rmoveto -105 callsubr 1 2 rlineto", "rmoveto(0, 0)"},  // self-calling: the glyph ends
      {"0 0 rmoveto 50 callsubr 1 2 rlineto", "rmoveto(0, 0) rlineto(1, 2)"},  // outside the list
      {"0 0 rmoveto endchar 1 2 rlineto", "rmoveto(0, 0) rlineto(1, 2)"},
  };
  CFFSpec s;
  s.Glyphs.push_back({".notdef", "endchar"});
  for (size_t i = 0; i < std::size(cases); ++i) s.Glyphs.push_back({"g" + std::to_string(i), cases[i].Code});
  s.Subrs = {"100 0 rlineto return", "0 5 rlineto return", "-105 callsubr return"};
  s.GSubrs = {"0 1 rlineto return", "0 7 rlineto return"};
  auto p = Load(BuildCFF(s).Data);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Commands(*p, "g" + std::to_string(i)), std::string("hsbw(0, 0) ") + cases[i].Commands) << cases[i].Code;
}

TEST(Type2CharStrings, FanningSubroutineCallsEndTheGlyph) {
  // Each subroutine calls the next one 30 times: 30^9 calls without a bound on the work.
  CFFSpec s;
  for (int i = 0; i < 9; ++i) {
    std::string code;
    for (int k = 0; k < 30; ++k) code += std::to_string(i + 1 - 107) + " callsubr ";
    s.Subrs.push_back(code + "return");
  }
  s.Subrs.push_back("1 0 rlineto return");
  s.Glyphs = {{".notdef", "endchar"}, {"g", "0 0 rmoveto -107 callsubr"}};
  auto p = Load(BuildCFF(s).Data);
  TFontCmdStack c;
  EXPECT_TRUE(p->DecodeGlyph("g", c));
  EXPECT_LT(c.Count(), 1 << 20);
}

TEST(Type2CharStrings, ReportsUnknownOperatorsAndShortOperands) {
  CFFSpec s;
  s.Glyphs = {{".notdef", "endchar"}, {"g", "op:9 10 rlineto 1 2 3 4 5 rrcurveto"}};
  auto p = Load(BuildCFF(s).Data);
  MessageCapture m;
  EXPECT_EQ(Commands(*p, "g"), "hsbw(0, 0) rlineto(10, 0) rrcurveto(1, 2, 3, 4, 5, 0)");
  EXPECT_TRUE(m.Contains("CCF Parser: Unknown font command: 9"));
  EXPECT_TRUE(m.Contains("TFontType1CFFParser warning; no enough parameters for CMD 5. Params: 1"));
  EXPECT_TRUE(m.Contains("TFontType1CFFParser warning; no enough parameters for CMD 8. Params: 5"));
  m.Clear();
  EXPECT_TRUE(p->CreateGliphShape("nothere")->Commands().empty());
  EXPECT_TRUE(m.Contains("Char not found nothere"));
}

TEST(Type2CharStrings, EndcharWithAccentOperandsComposes) {
  CFFSpec s;
  s.Glyphs = {{".notdef", "endchar"},
              {"A", "600 0 0 rmoveto 100 0 rlineto endchar"},
              {"acute", "333 10 20 rmoveto 0 5 rlineto endchar"},
              {"Aacute", "400 50 300 65 194 endchar"},
              {"B", "50 300 66 194 endchar"},  // its own base: the nested accent is refused
              {"C", "50 300 68 194 endchar"}}; // no glyph D
  auto p = Load(BuildCFF(s).Data);
  EXPECT_EQ(ShapeText(*p->CreateGliphShape("Aacute")), "M 0 0 L 100 0 M 60 320 L 60 325");
  EXPECT_EQ(ShapeText(*p->CreateGliphShape("B")), "M 60 320 L 60 325");
  EXPECT_EQ(ShapeText(*p->CreateGliphShape("C")), "");
}

TEST(CFFProgram, NamesEncodingAndMatrix) {
  CFFSpec s;
  s.Glyphs = {{".notdef", "endchar"}, {"A", "0 0 rmoveto"}, {"Bee", "1 1 rmoveto"}};
  s.FontMatrix = "\x1e\x5c\x4f\x8b\x8b\x1e\x5c\x4f\x8b\x8b";  // 5E-4 0 0 5E-4 0 0
  auto p = Load(BuildCFF(s).Data);
  ASSERT_EQ(p->Items(), 3);
  EXPECT_EQ(p->Chars()[0].CharName, ".notdef");
  EXPECT_EQ(p->Chars()[2].CharName, "Bee");
  EXPECT_EQ(p->Encoding()[65], "A");
  EXPECT_EQ(p->Encoding()[1], ".notdef");
  EXPECT_EQ(p->Matrix(), MakeMatrix(0.5f, 0, 0, 0.5f, 0, 0));
  EXPECT_FALSE(p->IsCIDFont());
  // An oblique program keeps its whole matrix.
  s.FontMatrix = "\x1e\x5c\x4f\x8b\x1e\x5c\x4f\x1e\x5c\x4f\x8b\x8b";  // 5E-4 0 5E-4 5E-4 0 0
  EXPECT_EQ(Load(BuildCFF(s).Data)->Matrix(), MakeMatrix(0.5f, 0, 0.5f, 0.5f, 0, 0));
}

TEST(CFFProgram, PredefinedExpertEncoding) {
  CFFSpec s;
  s.Glyphs = {{".notdef", "endchar"}, {"Asmall", "0 0 rmoveto"}, {"ff", "1 1 rmoveto"}};
  s.TopExtra = "\x8c\x10";  // Encoding 1
  auto p = Load(BuildCFF(s).Data);
  ASSERT_EQ(p->Items(), 3);
  EXPECT_EQ(p->Encoding()['a'], "Asmall");
  EXPECT_EQ(p->Encoding()['V'], "ff");
  EXPECT_EQ(p->Encoding()[32], "space");
  EXPECT_EQ(p->Encoding()[255], "Ydieresissmall");
  EXPECT_EQ(p->Encoding()['A'], "asuperior");
  EXPECT_EQ(p->Encoding()[35], ".notdef");
}

TEST(CFFProgram, PredefinedAndRangeCharsets) {
  CFFSpec s;
  s.Glyphs = {{".notdef", "endchar"}, {"x", "0 0 rmoveto"}, {"y", "1 1 rmoveto"}, {"z", "2 2 rmoveto"}};
  const CFFProgram prog = BuildCFF(s);
  // The charset offset 0 (ISOAdobe): glyphs named by the standard string of their index.
  std::string iso = prog.Data;
  const size_t op = iso.find(CFFInt(int32_t(prog.Charset)) + char(15));
  ASSERT_NE(op, std::string::npos);
  iso.replace(op, 5, CFFInt(0));
  auto p = Load(iso);
  ASSERT_EQ(p->Items(), 4);
  EXPECT_EQ(p->Chars()[0].CharName, ".notdef");
  EXPECT_EQ(p->Chars()[1].CharName, "space");
  EXPECT_EQ(p->Chars()[3].CharName, "quotedbl");
  // Format 1 with a range running past the last glyph: SIDs 391, 392, 393.
  std::string ranges = prog.Data;
  ranges.replace(prog.Charset, 4, std::string{char(1), char(1), char(391 - 256), char(200)});
  auto q = Load(ranges);
  ASSERT_EQ(q->Items(), 4);
  EXPECT_EQ(q->Chars()[3].CharName, "z");
  EXPECT_EQ(Commands(*q, "z"), "hsbw(0, 0) rmoveto(2, 2)");
}

TEST(CFFProgram, OpenTypeWrapperGivesTheSameGlyphs) {
  CFFSpec s;
  s.Glyphs = {{".notdef", "endchar"}, {"A", "0 0 rmoveto 5 5 rlineto"}};
  const std::string cff = BuildCFF(s).Data;
  auto bare = Load(cff);
  auto wrapped = Load(WrapOpenType(cff));
  EXPECT_EQ(Commands(*wrapped, "A"), Commands(*bare, "A"));
  std::string noCff = WrapOpenType(cff);
  noCff.replace(12, 4, "glyf");
  TFontType1CFFParser p;
  EXPECT_FALSE(p.LoadFromString(noCff));
  MessageCapture m;
  std::string cut = WrapOpenType(cff);
  cut.resize(cut.size() - 1);
  EXPECT_FALSE(p.LoadFromString(cut));
  EXPECT_TRUE(m.Contains("Font table cannot be loaded: CFF "));
}

TEST(CFFProgram, CIDKeyedFontsCallTheirFontDictionarysSubroutines) {
  CFFSpec s;
  s.CID = true;
  s.Glyphs = {{"0", "endchar"}, {"7", "0 0 rmoveto -107 callsubr"}, {"9", "0 0 rmoveto -107 callsubr"}};
  s.FDSelect = {0, 0, 1};
  s.FDSubrs = {{"10 0 rlineto return"}, {"0 10 rlineto return"}};
  auto p = Load(BuildCFF(s).Data);
  EXPECT_TRUE(p->IsCIDFont());
  EXPECT_EQ(p->CIDSelect(), (std::vector<int32_t>{0, 0, 1}));
  EXPECT_EQ(Commands(*p, "7"), "hsbw(0, 0) rmoveto(0, 0) rlineto(10, 0)");
  EXPECT_EQ(Commands(*p, "9"), "hsbw(0, 0) rmoveto(0, 0) rlineto(0, 10)");
  // A glyph whose font dictionary does not exist.
  s.FDSelect = {0, 0, 5};
  auto q = Load(BuildCFF(s).Data);
  MessageCapture m;
  EXPECT_EQ(Commands(*q, "9"), "hsbw(0, 0) rmoveto(0, 0)");
  EXPECT_TRUE(m.Contains("invalid FCIDSubrs Length !!"));
}

TEST(CFFProgram, CIDKeyedFontsScaleByTheirFontDictionarysMatrix) {
  CFFSpec s;
  s.CID = true;
  s.Glyphs = {{"0", "endchar"}, {"7", "0 0 rmoveto"}};
  s.FDSelect = {0, 0};
  s.FDSubrs = {{}};
  s.FDFontMatrix = "\x1e\x5c\x4f\x8b\x8b\x1e\x5c\x4f\x8b\x8b";  // 5E-4 0 0 5E-4 0 0
  // Without a Top DICT matrix the font dictionary's alone scales the glyphs.
  EXPECT_EQ(Load(BuildCFF(s).Data)->Matrix(), MakeMatrix(0.5f, 0, 0, 0.5f, 0, 0));
  // With one, the font dictionary's applies first.
  s.FontMatrix = "\x8c\x8b\x8b\x8c\x8b\x8b";  // 1 0 0 1 0 0
  EXPECT_EQ(Load(BuildCFF(s).Data)->Matrix(), MakeMatrix(0.5f, 0, 0, 0.5f, 0, 0));
  s.FontMatrix = "\x8d\x8b\x8b\x8d\x8b\x8b";  // 2 0 0 2 0 0
  EXPECT_EQ(Load(BuildCFF(s).Data)->Matrix(), MakeMatrix(1, 0, 0, 1, 0, 0));
}

TEST(CFFProgram, MalformedProgramsFailCleanly) {
  CFFSpec s;
  s.Glyphs = {{".notdef", "endchar"}, {"A", "0 0 rmoveto -107 callsubr"}, {"B", "1 1 rmoveto"}};
  s.Subrs = {"-107 callsubr return"};
  const CFFProgram prog = BuildCFF(s);
  TFontType1CFFParser p;
  ASSERT_TRUE(p.LoadFromString(prog.Data));
  EXPECT_EQ(Commands(p, "A"), "hsbw(0, 0) rmoveto(0, 0)");
  // Cut anywhere: no crash, and a cut before the glyph data fails.
  for (size_t cut = 0; cut < prog.Data.size(); ++cut) {
    TFontType1CFFParser q;
    if (q.LoadFromString(prog.Data.substr(0, cut)))
      for (auto& c : q.Chars()) q.CreateGliphShape(c.CharName);
    if (cut < prog.CharStrings) {
      EXPECT_FALSE(q.LoadFromString(prog.Data.substr(0, cut)));
    }
  }
  struct Patch {
    size_t At;
    std::string Bytes;
  } patches[] = {
      {prog.CharStrings + 2, "\x05"},             // offset size 5
      {prog.CharStrings, "\xff\xff"},             // a huge count
      {prog.CharStrings + 3, "\xff\xff\xff\xff"},  // a first offset far outside
      {prog.CharStrings + 15, "\x7f\xff\xff\xff"}, // the last object far past the data
  };
  for (auto& patch : patches) {
    std::string bad = prog.Data;
    bad.replace(patch.At, patch.Bytes.size(), patch.Bytes);
    TFontType1CFFParser q;
    EXPECT_FALSE(q.LoadFromString(bad));
  }
  // A Private DICT outside the data: the glyphs load without subroutines.
  std::string bad = prog.Data;
  const size_t privOp = bad.rfind(char(18), prog.Charset);
  bad.replace(privOp - 5, 5, CFFInt(0x7fffff00));
  TFontType1CFFParser q;
  ASSERT_TRUE(q.LoadFromString(bad));
  EXPECT_EQ(q.SubrCount(), 0u);
  // No glyphs: a failed load.
  CFFSpec empty;
  EXPECT_FALSE(q.LoadFromString(BuildCFF(empty).Data));
}

}  // namespace
