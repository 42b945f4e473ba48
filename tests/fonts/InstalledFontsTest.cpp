// Choosing an installed font for a PDF font name; the installed-font list; fontconfig.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "fonts/InstalledCFFRasterizer.h"
#include "fonts/InstalledFaces.h"
#include "fonts/uFontType2.h"
#include "platform/InstalledFonts.h"
#include "tests/fonts/ShapeText.h"

using namespace vx;

namespace {

// Tests that need this file skip themselves when it is missing.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Serves faces from maps and logs each request in order, so a test can check which faces were
// asked for as well as which one was used. A face that is not in the maps comes back as an empty
// string.
class FakeProvider : public TInstalledFontProvider {
 public:
  std::vector<std::string> families;
  // The two characters after the slash are b or - for bold and i or - for italic: "Arial/b-" is
  // the bold upright face.
  std::map<std::string, std::string> files;  // "Family/bold/italic" -> bytes
  std::map<std::string, std::string> own;    // the same for faces of the family itself
  std::vector<std::string> requests;         // own faces logged with a leading '='
  std::vector<std::string> EnumerateFamilies() override { return families; }
  std::string FontData(const std::string& Family, bool Bold, bool Italic) override {
    const std::string key = Family + (Bold ? "/b" : "/-") + (Italic ? "i" : "-");
    requests.push_back(key);
    auto it = files.find(key);
    return it == files.end() ? std::string() : it->second;
  }
  std::string FamilyFontData(const std::string& Family, bool Bold, bool Italic) override {
    const std::string key = Family + (Bold ? "/b" : "/-") + (Italic ? "i" : "-");
    // The '=' goes into the log alone; the map is searched with the same key form as in FontData.
    requests.push_back("=" + key);
    auto it = own.find(key);
    return it == own.end() ? std::string() : it->second;
  }
};

const std::string kUrw = "/usr/share/fonts/opentype/urw-base35/";

const TInstalledFontList kList = {"Arial", "Courier New", "Default", "DejaVu Sans", "Times New Roman"};

// Flattens the selection into one string, such as "Arial bold", so a table row can state family
// and style together.
std::string Choice(const char* Name, int Flags = 0) {
  const TSystemFont f = SelectSystemFont(Name, Flags, kList);
  return f.Name + (f.Bold ? " bold" : "") + (f.Italic ? " italic" : "");
}

}  // namespace

TEST(SelectSystemFont, NamesOfPdfFonts) {
  // The rows cover style words after a comma or hyphen, PostScript endings such as PSMT parts,
  // subset prefixes, and standard names mapped to Windows families. The last two show that an
  // unknown name ends at Arial but keeps the style read from it.
  const std::pair<const char*, const char*> cases[] = {
      {"Arial,Bold", "Arial bold"},
      {"Helvetica-Bold", "Arial bold"},
      {"ABCDEF+Arial-BoldMT", "Arial bold"},
      {"TimesNewRomanPS-BoldMT", "Times New Roman bold"},
      {"Times-Roman", "Times New Roman"},
      {"Times-BoldItalic", "Times New Roman bold italic"},
      {"Courier", "Courier New"},
      {"Helvetica-Oblique", "Arial italic"},
      {"DejaVuSans-Bold", "DejaVu Sans bold"},
      {"DejaVuSans-BoldOblique", "DejaVu Sans bold italic"},
      {"ArialMT-Italic", "Arial"},  // "MT-" goes first: "ArialItalic" is no family
      {"Abcdef+DejaVuSans", "Arial"},  // not a subset prefix: cut at the '+'
      {"XYZABC+DejaVuSans+x", "DejaVu Sans"},
      {"Unknown-Bold", "Arial bold"},
      {"Symbol", "Arial"},
  };
  for (const auto& [name, chosen] : cases) EXPECT_EQ(Choice(name), chosen) << name;
}

TEST(SelectSystemFont, FlagsChooseTheFallback) {
  // In a PDF font descriptor 1 means fixed pitch, 2 serif and 64 italic. Serif wins when both 1
  // and 2 are set.
  EXPECT_EQ(Choice("Unknown", 2 + 64), "Times New Roman italic");
  EXPECT_EQ(Choice("Unknown", 1 + 2), "Times New Roman");
  // The fallback is not looked up in the list: kList has "Courier New" but no "Courier".
  EXPECT_EQ(Choice("Unknown", 1), "Courier");
  EXPECT_EQ(Choice("Unknown", 0), "Arial");
  EXPECT_EQ(Choice("Arial", 2 + 64), "Arial");  // found: the flags do not count
}

TEST(InstalledFontList, SortedWithDefaultAndWithoutCaseDuplicates) {
  FakeProvider fake;
  // Holds an exact duplicate and one that differs in case; one entry is left of the three.
  // "Default" is added though no family has that name.
  fake.families = {"Liberation Sans", "DejaVu Sans", "dejavu sans", "Arial", "DejaVu Sans"};
  EXPECT_EQ(BuildInstalledFontList(fake), (TInstalledFontList{"Arial", "Default", "DejaVu Sans", "Liberation Sans"}));
}

TEST(InstalledFontList, BuiltOnceForAllThreads) {
  FakeProvider fake;
  fake.families = {"Arial"};
  // The provider is global and is held by pointer, so it must be reset before fake goes out of
  // scope.
  SetInstalledFontProvider(&fake);
  std::vector<const TInstalledFontList*> seen(8);
  std::vector<std::thread> threads;
  // Each thread writes its own slot, and the slots are read after the joins, so no lock is needed.
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &InstalledFontList(); });
  for (std::thread& t : threads) t.join();
  SetInstalledFontProvider(nullptr);
  // Compares addresses: all threads must get the same list object, not equal copies.
  for (const TInstalledFontList* l : seen) EXPECT_EQ(l, seen[0]);
  EXPECT_NE(std::find(seen[0]->begin(), seen[0]->end(), "Default"), seen[0]->end());
}

TEST(LoadInstalledFont, ChosenFaceElseArialInTheSameStyle) {
  const std::string dejavu = ReadFontFile(kDejaVu);
  if (dejavu.empty()) GTEST_SKIP() << kDejaVu << " is not installed";
  FakeProvider fake;
  // The same bytes stand for both faces, so the request log is what tells them apart.
  fake.files["DejaVu Sans/b-"] = dejavu;
  fake.files["Arial/-i"] = dejavu;
  TFontTrueTypeParser p;
  EXPECT_TRUE(LoadInstalledFont(p, "DejaVuSans-Bold", 0, kList, fake));
  EXPECT_EQ(fake.requests, (std::vector<std::string>{"DejaVu Sans/b-"}));
  fake.requests.clear();
  EXPECT_TRUE(LoadInstalledFont(p, "Times-Italic", 0, kList, fake));
  // Times New Roman has no italic face here, so Arial is asked for in italic too, not upright.
  EXPECT_EQ(fake.requests, (std::vector<std::string>{"Times New Roman/-i", "Arial/-i"}));
  fake.requests.clear();
  EXPECT_FALSE(LoadInstalledFont(p, "Courier", 0, kList, fake));
  // The parser held a font from the calls before; a failed load must leave it without glyphs.
  EXPECT_EQ(p.GlyphCount(), 0);
}

TEST(FontconfigProvider, FontFilesAreReadUnderTheCap) {
  EXPECT_EQ(kMaxInstalledFontSize, 104857600);
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed";
  const int64_t size = int64_t(std::filesystem::file_size(kDejaVu));
  // The cap is inclusive: a file of exactly that size is read, and one byte less gives an empty
  // string.
  EXPECT_EQ(ReadFontFile(kDejaVu, size).size(), size_t(size));
  EXPECT_EQ(ReadFontFile(kDejaVu, size - 1), "");
  EXPECT_EQ(ReadFontFile("/nonexistent/font.ttf"), "");
}

// Face bytes are the file mapped, under the same cap; what is not a readable regular file of
// some bytes gives none.
TEST(FontconfigProvider, FaceBytesMapTheFileUnderTheCap) {
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed";
  const int64_t size = int64_t(std::filesystem::file_size(kDejaVu));
  const auto bytes = TFontFileBytes::OfFile(kDejaVu, size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_TRUE(bytes->Mapped());
  // Compared inside EXPECT_TRUE, since a failing EXPECT_EQ would print both font files.
  EXPECT_TRUE(bytes->View() == ReadFontFile(kDejaVu));
  EXPECT_EQ(TFontFileBytes::OfFile(kDejaVu, size - 1), nullptr);
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "vx-empty-font.ttf";
  std::ofstream(empty).close();
  // In turn a missing file, a directory, a file of no bytes and an empty path; each must give no
  // object.
  for (const std::string& path : {std::string("/nonexistent/font.ttf"), std::string("/usr/share/fonts"), empty.string(),
                                  std::string()})
    EXPECT_EQ(TFontFileBytes::OfFile(path, size), nullptr) << path;
  std::filesystem::remove(empty);
  EXPECT_EQ(TFontFileBytes::OfString(""), nullptr);
  EXPECT_EQ(TFontFileBytes::OfString("abc")->View(), "abc");
  // The fontconfig provider hands out mapped faces, the same bytes as FontData.
  const auto provider = CreateFontconfigProvider();
  const auto face = provider->FaceBytes("DejaVu Sans", false, false, false);
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(face->Mapped());
  EXPECT_TRUE(face->View() == provider->FontData("DejaVu Sans", false, false));
}

TEST(FontconfigProvider, FixtureConfigurationServesTrueTypeFaces) {
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed";
  // The path is relative, so the tests must run from the directory that contains tests.
  auto provider = CreateFontconfigProvider("tests/fonts/data/fonts.conf");
  const TInstalledFontList list = BuildInstalledFontList(*provider);
  EXPECT_NE(std::find(list.begin(), list.end(), "DejaVu Sans"), list.end());
  EXPECT_NE(std::find(list.begin(), list.end(), "Default"), list.end());
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(provider->FontData("DejaVu Sans", true, false)));
  // Bit 0 of macStyle means bold and bit 1 italic, so the mask 3 below checks for a plain face.
  EXPECT_EQ(p.head().macStyle & 1, 1);  // the bold face
  ASSERT_TRUE(p.LoadFromString(provider->FontData("DejaVu Sans", false, false)));
  EXPECT_EQ(p.head().macStyle & 3, 0);
  // This part depends on one more font package; without it the test still counts for what it
  // checked above.
  if (std::filesystem::exists("/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf")) {
    // The Windows families stand for their metric-compatible Liberation faces.
    for (const char* family : {"Arial", "Times New Roman", "Courier New"})
      EXPECT_NE(std::find(list.begin(), list.end(), family), list.end()) << family;
    ASSERT_TRUE(LoadInstalledFont(p, "TimesNewRomanPS-BoldMT", 0, list, *provider));
    EXPECT_EQ(p.head().macStyle & 1, 1);
    EXPECT_GE(p.HasPostName("A"), 0);
    // A known width shows that the real bold serif face was loaded, not merely some face with the
    // bold bit.
    EXPECT_EQ(p.GetWidth(p.HasPostName("A")), 722);  // Times-Bold metrics
  }
}

// SelectSystemFont runs first and ExpectedFamily works on its result. For "Symbol" the chosen name
// is Arial, yet the expected family is Standard Symbols PS, so the result must carry more than the
// name chosen from the list.
TEST(ExpectedFamily, StandardNamesAndTheirAliasesTakeTheUrwFaces) {
  const struct {
    const char* name;
    int flags;
    const char* face;
  } cases[] = {
      {"Helvetica", 0, "Nimbus Sans"},
      {"Helvetica-BoldOblique", 0, "Nimbus Sans bold italic"},
      {"Arial,Bold", 0, "Nimbus Sans bold"},
      {"ABCDEF+Arial-ItalicMT", 0, "Nimbus Sans italic"},
      {"Times-Roman", 0, "Nimbus Roman"},
      {"TimesNewRomanPS-BoldItalicMT", 0, "Nimbus Roman bold italic"},
      {"Times-Italic", 0, "Nimbus Roman italic"},
      {"Courier", 0, "Nimbus Mono PS"},
      {"CourierNew,Bold", 0, "Nimbus Mono PS bold"},
      {"Courier-Oblique", 0, "Nimbus Mono PS italic"},
      {"Symbol", 0, "Standard Symbols PS"},
      {"ZapfDingbats", 0, "D050000L"},
      // Names found nowhere fall back to the standard families by their flags.
      {"Unknown", 2 + 64, "Nimbus Roman italic"},
      {"Unknown", 1, "Nimbus Mono PS"},
      {"Unknown-Bold", 0, "Nimbus Sans bold"},
      // An installed family keeps its own face.
      {"DejaVuSans-Bold", 0, " bold"},
  };
  for (const auto& c : cases) {
    const TSystemFont f = SelectSystemFont(c.name, c.flags, kList);
    // For an installed family outside the standard names ExpectedFamily is empty, which leaves
    // just the style: " bold" in the last row.
    EXPECT_EQ(std::string(ExpectedFamily(f)) + (f.Bold ? " bold" : "") + (f.Italic ? " italic" : ""), c.face) << c.name;
  }
}

TEST(CreateInstalledRasterizer, ExpectedFaceElseTheChoiceOfTheTrueTypePath) {
  // The two files differ in kind, CFF and TrueType, so the class of the rasterizer shows which
  // face was taken.
  const std::string bold = ReadFontFile(kUrw + "NimbusSans-Bold.otf"), dejavu = ReadFontFile(kDejaVu);
  if (bold.empty() || dejavu.empty()) GTEST_SKIP() << "URW base35 or DejaVu Sans is not installed";
  TFontCharsetNames names;
  names['A'] = "A";
  {
    FakeProvider fake;
    fake.own["Nimbus Sans/b-"] = bold;
    // Present but not to be used: the log below must show no request for it.
    fake.files["Arial/b-"] = dejavu;
    TInstalledFaceCache cache;
    auto r = CreateInstalledRasterizer("Helvetica-Bold", 0, false, kList, fake, cache);
    auto* cff = dynamic_cast<TInstalledCFFRasterizer*>(r.get());
    ASSERT_TRUE(cff);
    TFontCharsetWidths w;
    // Widths start at 0, so a code the rasterizer does not fill cannot pass by chance.
    w.fill(0);
    cff->GetWidths(names, w);
    EXPECT_EQ(w['A'], 722);  // Helvetica-Bold metrics
    EXPECT_EQ(fake.requests, (std::vector<std::string>{"=Nimbus Sans/b-"}));
    // The face is read once; a second font shares its bytes.
    auto again = CreateInstalledRasterizer("Arial-BoldMT", 0, false, kList, fake, cache);
    auto* cff2 = dynamic_cast<TInstalledCFFRasterizer*>(again.get());
    ASSERT_TRUE(cff2);
    EXPECT_EQ(fake.requests.size(), 1u);
    EXPECT_EQ(cache.Size(), 1u);
    // Compares the addresses of the charstring data, which match when both rasterizers refer to
    // the same bytes and would differ for copies.
    EXPECT_EQ(cff->Program().Chars()[1].CharValue.data(), cff2->Program().Chars()[1].CharValue.data());
  }
  {
    // Without URW: the TrueType face chosen for the substitute name.
    FakeProvider fake;
    fake.files["Arial/b-"] = dejavu;
    // A new cache, so that the face loaded in the block above cannot answer here.
    TInstalledFaceCache cache;
    auto r = CreateInstalledRasterizer("Helvetica-Bold", 0, false, kList, fake, cache);
    auto* tt = dynamic_cast<TFontTrueTypeRasterizer*>(r.get());
    ASSERT_TRUE(tt);
    EXPECT_GT(tt->Parser().GlyphCount(), 0);
    // The expected face is tried first, and the TrueType choice follows once that comes back
    // empty.
    EXPECT_EQ(fake.requests, (std::vector<std::string>{"=Nimbus Sans/b-", "Arial/b-"}));
    // ZapfDingbats gets no substitute face: the result is null, unlike Courier below, which gets a
    // rasterizer.
    EXPECT_FALSE(CreateInstalledRasterizer("ZapfDingbats", 4, true, kList, fake, cache));
    // Nothing at all: a renderer without glyphs.
    auto none = CreateInstalledRasterizer("Courier", 0, false, kList, fake, cache);
    ASSERT_TRUE(dynamic_cast<TFontTrueTypeRasterizer*>(none.get()));
    // The rasterizer exists even though no face was found, so here the caller has to look at the
    // glyph count, not for null.
    EXPECT_EQ(dynamic_cast<TFontTrueTypeRasterizer*>(none.get())->Parser().GlyphCount(), 0);
  }
  {
    // Other names: the installed family's own face, TrueType or CFF.
    FakeProvider fake;
    // The face is stored in own, not in files, so it is found by the request with '=' and no
    // second request follows.
    fake.own["DejaVu Sans/b-"] = dejavu;
    TInstalledFaceCache cache;
    auto r = CreateInstalledRasterizer("DejaVuSans-Bold", 0, false, kList, fake, cache);
    ASSERT_TRUE(dynamic_cast<TFontTrueTypeRasterizer*>(r.get()));
    EXPECT_EQ(fake.requests, (std::vector<std::string>{"=DejaVu Sans/b-"}));
  }
}

TEST(FontconfigProvider, StandardNamesTakeTheUrwFacesWhenInstalled) {
  if (!std::filesystem::exists(kUrw + "NimbusRoman-Bold.otf") || !std::filesystem::exists(kDejaVu))
    GTEST_SKIP() << "URW base35 or DejaVu Sans is not installed";
  auto urw = CreateFontconfigProvider("tests/fonts/data/fonts-urw.conf");
  // OTTO is the signature of an OpenType font with CFF outlines.
  EXPECT_EQ(urw->FamilyFontData("Nimbus Sans", true, false).substr(0, 4), "OTTO");
  // An unknown family gives nothing here, although fontconfig's matching would normally offer some
  // other font.
  EXPECT_EQ(urw->FamilyFontData("No Such Family", false, false), "");
  const TInstalledFontList list = BuildInstalledFontList(*urw);
  EXPECT_NE(std::find(list.begin(), list.end(), "Nimbus Roman"), list.end());  // CFF families count
  TInstalledFaceCache cache;
  TFontCharsetNames names;
  names['A'] = "A";
  // Widths of the glyph A. They differ between the four faces, so a mix-up of family or style
  // shows.
  const std::pair<const char*, float> cases[] = {{"Times-Bold", 722}, {"Times-Italic", 611}, {"Helvetica", 667},
                                                 {"Courier-BoldOblique", 600}};
  for (const auto& [name, width] : cases) {
    auto r = CreateInstalledRasterizer(name, 0, false, list, *urw, cache);
    auto* cff = dynamic_cast<TInstalledCFFRasterizer*>(r.get());
    ASSERT_TRUE(cff) << name;
    TFontCharsetWidths w;
    w.fill(0);
    cff->GetWidths(names, w);
    EXPECT_EQ(w['A'], width) << name;
  }
  auto dingbats = CreateInstalledRasterizer("ZapfDingbats", 4, true, list, *urw, cache);
  ASSERT_TRUE(dynamic_cast<TInstalledCFFRasterizer*>(dingbats.get()));
  // The name a109 belongs to the Dingbats glyph set, so finding it shows that a text font was not
  // taken instead.
  EXPECT_GE(dynamic_cast<TInstalledCFFRasterizer*>(dingbats.get())->Program().FindFontCharIndex("a109"), 0);

  // A configuration without URW: the TrueType path, Liberation where it is installed.
  auto plain = CreateFontconfigProvider("tests/fonts/data/fonts.conf");
  const TInstalledFontList plainList = BuildInstalledFontList(*plain);
  // The cache is the one used above, where Times-Bold gave a CFF face. With this configuration the
  // same name must still lead to a TrueType face.
  auto r = CreateInstalledRasterizer("Times-Bold", 0, false, plainList, *plain, cache);
  auto* tt = dynamic_cast<TFontTrueTypeRasterizer*>(r.get());
  ASSERT_TRUE(tt);
  EXPECT_GT(tt->Parser().GlyphCount(), 0);
  // As with the fake provider, Dingbats without its expected face gives null.
  EXPECT_FALSE(CreateInstalledRasterizer("ZapfDingbats", 4, true, plainList, *plain, cache));
}

TEST(FontconfigProvider, TheTrueTypePathIsServedTrueTypeFacesOnly) {
  if (!std::filesystem::exists(kDejaVu) ||
      !std::filesystem::exists("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"))
    GTEST_SKIP() << "DejaVu or the URW fonts are not installed";
  auto provider = CreateFontconfigProvider("tests/fonts/data/fonts-cff.conf");
  // fontconfig's best match for the family is its CFF face; the TrueType path gets a TrueType face.
  const std::string data = provider->FontData("Nimbus Sans", false, false);
  ASSERT_GE(data.size(), 4u);
  // The TrueType signature is compared with an explicit length, because it starts with a zero
  // byte.
  EXPECT_EQ(data.substr(0, 4), std::string("\0\1\0\0", 4));
  TFontTrueTypeParser p;
  EXPECT_TRUE(p.LoadFromString(data));
}

namespace {

TEST(InstalledCFFRasterizer, CodesDrawTheGlyphOfTheirCurrentName) {
  const std::string sans = ReadFontFile(kUrw + "NimbusSans-Regular.otf");
  if (sans.empty()) GTEST_SKIP() << "URW base35 is not installed";
  TInstalledCFFRasterizer r("Helvetica");
  ASSERT_TRUE(r.Load(sans, nullptr));
  // Each call draws on a new canvas but with the same rasterizer, so names set on it and glyphs it
  // may have kept carry over from call to call. CID 65 is the code of 'A', whatever name is
  // passed.
  auto drawn = [&](const std::string& name, bool hasCID) {
    TFontCharInfo c;
    c.Name = name;
    c.CID = 65;
    c.HasCID = hasCID;
    vxtest::TextCanvas canvas;
    r.Render(canvas, 0, 0, IdentityMatrix, c);
    return canvas.text;
  };
  const std::string a = drawn("A", false), b = drawn("B", false), c = drawn("C", false);
  // Without this check, comparisons between empty drawings would prove nothing.
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  // Drawing A again after B and C must not return the outline drawn last.
  EXPECT_EQ(drawn("A", false), a);
  // A symbolic font draws a code by the names it was given, which may change.
  r.SetSymbolic(true);
  TFontCharsetNames names;
  names[65] = "B";
  r.SetCodeNames(names);
  // The character still says "A", but in a symbolic font the name set for code 65 decides, so B is
  // drawn.
  EXPECT_EQ(drawn("A", true), b);
  names[65] = "C";
  // The changed table has to be handed over again. Code 65 was already drawn as B, so an outline
  // kept by code alone would be wrong here.
  r.SetCodeNames(names);
  EXPECT_EQ(drawn("A", true), c);
  // Once the font is no longer symbolic, the character's own name counts again, though the code
  // names are still set to C.
  r.SetSymbolic(false);
  EXPECT_EQ(drawn("A", true), a);
}

}  // namespace
