// Choosing an installed font for a PDF font name; the installed-font list; fontconfig.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "fonts/uFontType2.h"
#include "platform/InstalledFonts.h"

using namespace vx;

namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FakeProvider : public TInstalledFontProvider {
 public:
  std::vector<std::string> families;
  std::map<std::string, std::string> files;  // "Family/bold/italic" -> bytes
  std::vector<std::string> requests;
  std::vector<std::string> EnumerateFamilies() override { return families; }
  std::string FontData(const std::string& Family, bool Bold, bool Italic) override {
    const std::string key = Family + (Bold ? "/b" : "/-") + (Italic ? "i" : "-");
    requests.push_back(key);
    auto it = files.find(key);
    return it == files.end() ? std::string() : it->second;
  }
};

const TInstalledFontList kList = {"Arial", "Courier New", "Default", "DejaVu Sans", "Times New Roman"};

std::string Choice(const char* Name, int Flags = 0) {
  const TSystemFont f = SelectSystemFont(Name, Flags, kList);
  return f.Name + (f.Bold ? " bold" : "") + (f.Italic ? " italic" : "");
}

}  // namespace

TEST(SelectSystemFont, NamesOfPdfFonts) {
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
  EXPECT_EQ(Choice("Unknown", 2 + 64), "Times New Roman italic");
  EXPECT_EQ(Choice("Unknown", 1 + 2), "Times New Roman");
  EXPECT_EQ(Choice("Unknown", 1), "Courier");
  EXPECT_EQ(Choice("Unknown", 0), "Arial");
  EXPECT_EQ(Choice("Arial", 2 + 64), "Arial");  // found: the flags do not count
}

TEST(InstalledFontList, SortedWithDefaultAndWithoutCaseDuplicates) {
  FakeProvider fake;
  fake.families = {"Liberation Sans", "DejaVu Sans", "dejavu sans", "Arial", "DejaVu Sans"};
  EXPECT_EQ(BuildInstalledFontList(fake), (TInstalledFontList{"Arial", "Default", "DejaVu Sans", "Liberation Sans"}));
}

TEST(InstalledFontList, BuiltOnceForAllThreads) {
  FakeProvider fake;
  fake.families = {"Arial"};
  SetInstalledFontProvider(&fake);
  std::vector<const TInstalledFontList*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &InstalledFontList(); });
  for (std::thread& t : threads) t.join();
  SetInstalledFontProvider(nullptr);
  for (const TInstalledFontList* l : seen) EXPECT_EQ(l, seen[0]);
  EXPECT_NE(std::find(seen[0]->begin(), seen[0]->end(), "Default"), seen[0]->end());
}

TEST(LoadInstalledFont, ChosenFaceElseArialInTheSameStyle) {
  const std::string dejavu = ReadFontFile(kDejaVu);
  if (dejavu.empty()) GTEST_SKIP() << kDejaVu << " is not installed";
  FakeProvider fake;
  fake.files["DejaVu Sans/b-"] = dejavu;
  fake.files["Arial/-i"] = dejavu;
  TFontTrueTypeParser p;
  EXPECT_TRUE(LoadInstalledFont(p, "DejaVuSans-Bold", 0, kList, fake));
  EXPECT_EQ(fake.requests, (std::vector<std::string>{"DejaVu Sans/b-"}));
  fake.requests.clear();
  EXPECT_TRUE(LoadInstalledFont(p, "Times-Italic", 0, kList, fake));
  EXPECT_EQ(fake.requests, (std::vector<std::string>{"Times New Roman/-i", "Arial/-i"}));
  fake.requests.clear();
  EXPECT_FALSE(LoadInstalledFont(p, "Courier", 0, kList, fake));
  EXPECT_EQ(p.GlyphCount(), 0);
}

TEST(FontconfigProvider, FontFilesAreReadUnderTheCap) {
  EXPECT_EQ(kMaxInstalledFontSize, 104857600);
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed";
  const int64_t size = int64_t(std::filesystem::file_size(kDejaVu));
  EXPECT_EQ(ReadFontFile(kDejaVu, size).size(), size_t(size));
  EXPECT_EQ(ReadFontFile(kDejaVu, size - 1), "");
  EXPECT_EQ(ReadFontFile("/nonexistent/font.ttf"), "");
}

TEST(FontconfigProvider, FixtureConfigurationServesTrueTypeFaces) {
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed";
  auto provider = CreateFontconfigProvider("tests/fonts/data/fonts.conf");
  const TInstalledFontList list = BuildInstalledFontList(*provider);
  EXPECT_NE(std::find(list.begin(), list.end(), "DejaVu Sans"), list.end());
  EXPECT_NE(std::find(list.begin(), list.end(), "Default"), list.end());
  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(provider->FontData("DejaVu Sans", true, false)));
  EXPECT_EQ(p.head().macStyle & 1, 1);  // the bold face
  ASSERT_TRUE(p.LoadFromString(provider->FontData("DejaVu Sans", false, false)));
  EXPECT_EQ(p.head().macStyle & 3, 0);
  if (std::filesystem::exists("/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf")) {
    // The Windows families stand for their metric-compatible Liberation faces.
    for (const char* family : {"Arial", "Times New Roman", "Courier New"})
      EXPECT_NE(std::find(list.begin(), list.end(), family), list.end()) << family;
    ASSERT_TRUE(LoadInstalledFont(p, "TimesNewRomanPS-BoldMT", 0, list, *provider));
    EXPECT_EQ(p.head().macStyle & 1, 1);
    EXPECT_GE(p.HasPostName("A"), 0);
    EXPECT_EQ(p.GetWidth(p.HasPostName("A")), 722);  // Times-Bold metrics
  }
}

TEST(FontconfigProvider, FacesOtherThanTrueTypeAreNeverChosen) {
  if (!std::filesystem::exists(kDejaVu) ||
      !std::filesystem::exists("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"))
    GTEST_SKIP() << "DejaVu or the URW fonts are not installed";
  auto provider = CreateFontconfigProvider("tests/fonts/data/fonts-cff.conf");
  const TInstalledFontList list = BuildInstalledFontList(*provider);
  EXPECT_NE(std::find(list.begin(), list.end(), "DejaVu Sans"), list.end());
  EXPECT_EQ(std::find(list.begin(), list.end(), "Nimbus Sans"), list.end());
  // fontconfig's best match for the family is its CFF face; a TrueType face is served instead.
  const std::string data = provider->FontData("Nimbus Sans", false, false);
  ASSERT_GE(data.size(), 4u);
  EXPECT_EQ(data.substr(0, 4), std::string("\0\1\0\0", 4));
  TFontTrueTypeParser p;
  EXPECT_TRUE(p.LoadFromString(data));
}
