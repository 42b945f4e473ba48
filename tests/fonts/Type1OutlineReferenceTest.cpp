// Every glyph of two URW fonts, in their Type 1 forms (bare, with PFB headers, lengths found from
// eexec) and their OpenType-CFF forms, against the outlines fontTools draws.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Type1Outlines.h"
#include "fonts/uFontType1.h"

using namespace vx;
using namespace vxtest;

namespace {

const char* const kT1Dir = "/usr/share/fonts/type1/urw-base35/";
const char* const kOtfDir = "/usr/share/fonts/opentype/urw-base35/";
const char* const kFonts[] = {"NimbusSans-Regular", "NimbusRoman-Italic"};

// A file that cannot be opened gives an empty string, which the tests below take as "not
// installed".
std::string ReadFile(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The three portion lengths of a .t1 file: clear text through eexec, binary, trailer of zeros.
void T1Lengths(const std::string& Data, int64_t& L1, int64_t& L2, int64_t& L3) {
  size_t e = Data.find("eexec") + 5;
  while (Data[e] == '\r' || Data[e] == '\n') ++e;
  // Finds the last run of ten zeros. The walk back from there passes over the rest of the zeros
  // and their line ends to where the trailer begins.
  const size_t trailer = Data.rfind("0000000000");
  size_t z = trailer;
  while (z > 0 && (Data[z - 1] == '0' || Data[z - 1] == '\r' || Data[z - 1] == '\n')) --z;
  L1 = int64_t(e);
  L2 = int64_t(z - e);
  // The three portions cover the file without gaps: L1 + L2 + L3 is its size.
  L3 = int64_t(Data.size() - z);
}

std::string Segment(int Type, const std::string& Bytes) {
  // A PFB segment starts with byte 128, a type (1 for text, 2 for binary) and the length.
  std::string h{char(128), char(Type)};
  const uint32_t n = uint32_t(Bytes.size());
  // The length goes out low byte first, so 258 is written as 2, 1, 0, 0.
  for (int k = 0; k < 4; ++k) h += char((n >> (8 * k)) & 0xFF);
  return h + Bytes;
}

// Compares every reference glyph; returns the number of mismatches (the first few are printed).
template <class Parser>
int CompareAll(Parser& P, const std::map<std::string, std::string>& Ref) {
  int bad = 0;
  for (const auto& [name, text] : Ref) {
    // Glyphs are looked up by the names in the reference, so a name the parser does not know comes
    // out as a mismatch unless its reference outline is empty too.
    const Outline got = ShapeOutline(*P.CreateGliphShape(name));
    const Outline want = ParseOutline(text);
    if (!SameOutline(got, want)) {
      if (++bad <= 3) ADD_FAILURE() << name << "\n got " << OutlineText(got) << "\nwant " << OutlineText(want);
    }
  }
  return bad;
}

// The parameter is a font's file name without its extension; both tests below run for each name in
// kFonts.
class Type1Reference : public ::testing::TestWithParam<const char*> {};

TEST_P(Type1Reference, EveryGlyphOfTheType1FormsMatches) {
  const std::string font = GetParam();
  const std::string data = ReadFile(kT1Dir + font + ".t1");
  if (data.empty()) GTEST_SKIP() << "fonts-urw-base35 is not installed";
  const auto ref = ReadOutlineReference("tests/fonts/data/" + font + "-t1-outlines.txt.gz");
  // A reference that cannot be read gives an empty map, and comparing nothing would pass.
  ASSERT_GT(ref.size(), 800u);
  int64_t l1, l2, l3;
  T1Lengths(data, l1, l2, l3);
  // The same three portions, each behind a segment header. Type 3 marks the end of the file and
  // has no length. The form passes the portion lengths without the headers.
  const std::string pfb = Segment(1, data.substr(0, l1)) + Segment(2, data.substr(l1, l2)) +
                          Segment(1, data.substr(l1 + l2)) + std::string{char(128), char(3)};
  struct Form {
    const char* What;
    std::string Data;
    // Zeros stand for lengths that are not known, so in the last form the parser has to find the
    // portions from eexec.
    int64_t L1, L2, L3;
  } forms[] = {{"bare", data, l1, l2, l3}, {"pfb", pfb, l1, l2, l3}, {"no lengths", data, 0, 0, 0}};
  for (auto& f : forms) {
    SCOPED_TRACE(f.What);
    TFontType1PFBParser p;
    ASSERT_TRUE(p.LoadFromData(f.Data, f.L1, f.L2, f.L3));
    // CompareAll walks the reference alone; equal counts show that the parser has no glyphs beyond
    // it.
    EXPECT_EQ(p.Items(), int(ref.size()));
    // The matrix is given in thousandths, so the usual font matrix of 0.001 reads as the identity.
    EXPECT_EQ(p.Matrix(), MakeMatrix(1, 0, 0, 1, 0, 0));
    EXPECT_EQ(CompareAll(p, ref), 0);
  }
}

TEST_P(Type1Reference, EveryGlyphOfTheOpenTypeFormMatches) {
  const std::string font = GetParam();
  const std::string data = ReadFile(kOtfDir + font + ".otf");
  if (data.empty()) GTEST_SKIP() << "fonts-urw-base35 is not installed";
  const auto ref = ReadOutlineReference("tests/fonts/data/" + font + "-otf-outlines.txt.gz");
  ASSERT_GT(ref.size(), 800u);
  TFontType1CFFParser p;
  ASSERT_TRUE(p.LoadFromString(data));
  EXPECT_EQ(p.Items(), int(ref.size()));
  EXPECT_EQ(CompareAll(p, ref), 0);
}

// Two fonts and two parameterised tests make four runs.
INSTANTIATE_TEST_SUITE_P(Urw, Type1Reference, ::testing::ValuesIn(kFonts));

}  // namespace

namespace {

// A CID-keyed subset of NimbusSans-Regular with two font dictionaries (tests/fonts/gen_cid_fixture.py).
TEST(CIDKeyedCFFReference, EveryGlyphMatches) {
  const std::string data = ReadFile("tests/fonts/data/NimbusSans-CID.cff");
  const auto ref = ReadOutlineReference("tests/fonts/data/NimbusSans-CID-outlines.txt.gz");
  ASSERT_FALSE(data.empty());
  ASSERT_EQ(ref.size(), 13u);
  TFontType1CFFParser p;
  ASSERT_TRUE(p.LoadFromString(data));
  EXPECT_TRUE(p.IsCIDFont());
  // Glyphs of a CID-keyed program take their local subroutines from their own font dictionary, so
  // there is one set per dictionary.
  ASSERT_EQ(p.CIDSubrCount(), 2u);
  EXPECT_GT(p.CIDSubrs(1).size(), 0u);
  // A glyph is named by its CID in decimal. The second glyph of this subset has CID 3, which shows
  // that the name does not come from the glyph's index.
  EXPECT_EQ(p.Chars()[1].CharName, "3");
  EXPECT_EQ(CompareAll(p, ref), 0);
}

}  // namespace
