// Choosing an installed font for a PDF font name, the installed-font list, and loading the font.
#include <algorithm>
#include <mutex>

#include "fonts/FontTables.h"
#include "fonts/InstalledFaces.h"
#include "fonts/uFontType2.h"
#include "platform/InstalledFonts.h"
#include "resources/Resources.h"

namespace vx {

namespace {

bool EndsWith(std::string_view S, std::string_view Suffix) {
  return S.size() >= Suffix.size() && S.substr(S.size() - Suffix.size()) == Suffix;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool SameIgnoringCase(std::string_view A, std::string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(),
                                            [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// The search resumes behind the inserted text, so a replacement that contains From cannot loop
// forever. From must not be empty.
void ReplaceAll(std::string& S, std::string_view From, std::string_view To) {
  for (size_t p = S.find(From); p != std::string::npos; p = S.find(From, p + To.size()))
    S.replace(p, From.size(), To);
}

std::string WithoutBlanks(std::string_view S) {
  std::string out;
  for (char c : S)
    if (c != ' ') out += c;
  return out;
}

}  // namespace

// Sorting and removing duplicates must fold case alike, because unique compares neighbours only.
// Of "Arial" and "ARIAL" one stays, and which one is not fixed, as the sort is not stable.
TInstalledFontList BuildInstalledFontList(TInstalledFontProvider& Provider) {
  TInstalledFontList list = Provider.EnumerateFamilies();
  list.emplace_back("Default");
  std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return AsciiLower(x) < AsciiLower(y); });
  });
  list.erase(std::unique(list.begin(), list.end(), SameIgnoringCase), list.end());
  return list;
}

// Built on the first call, by one thread while others wait, and unchanged afterwards; fonts
// installed later do not appear.
const TInstalledFontList& InstalledFontList() {
  static std::once_flag once;
  static TInstalledFontList list;
  std::call_once(once, [] { list = BuildInstalledFontList(InstalledFontProvider()); });
  return list;
}

TSystemFont SelectSystemFont(std::string_view FontName, int32_t Flags) {
  return SelectSystemFont(FontName, Flags, InstalledFontList());
}

// Works in a fixed order: trim the name, look it up among the standard fonts, bring styles to the
// comma form, cut them off into flags, then search the list. "ABCDEF+Verdana-BoldItalic" loses its
// prefix, becomes "Verdana,BoldItalic", and ends as "Verdana" with both flags set.
TSystemFont SelectSystemFont(std::string_view FontName, int32_t Flags, const TInstalledFontList& List) {
  std::string name(FontName);
  if (EndsWith(name, "MT")) name.resize(name.size() - 2);
  if (size_t p = name.find("MT-"); p != std::string::npos) name.erase(p, 3);
  if (name.size() > 7 && name[6] == '+' &&
      std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
    name.erase(0, 7);
  if (size_t p = name.find('+'); p != std::string::npos) name.resize(p);

  int32_t standard = 0;
  for (int i = 1; i <= 14 && !standard; ++i) {
    // The star pins the end of the name: "Courier*" is not found in the bold row, which has
    // "Courier-Bold*", so a plain name cannot pick a styled font.
    if (std::string_view(StandardFontPatterns[i]).find(name + "*") != std::string_view::npos) {
      name = StandardFontSubstitutes[i];
      standard = i;
    }
  }
  // Standard names skip this, as their substitutes are already in the comma form.
  if (!standard) {
    // Longer styles come first. If "-Bold" were tried before "-BoldOblique", the result would be
    // ",BoldOblique", which no suffix test below recognises.
    static const std::pair<std::string_view, std::string_view> kStyles[] = {
        {"-BoldItalic", ",BoldItalic"}, {"-BoldOblique", ",BoldItalic"}, {"-Bold", ",Bold"},
        {"-Italic", ",Italic"},         {"-Oblique", ",Italic"}};
    for (const auto& [from, to] : kStyles) {
      if (name.find(from) != std::string::npos) {
        ReplaceAll(name, from, to);
        break;
      }
    }
  }

  TSystemFont font;
  font.Standard = standard;
  if (EndsWith(name, ",Bold")) {
    font.Bold = true;
    name.resize(name.size() - 5);
  }
  if (EndsWith(name, ",Italic")) {
    font.Italic = true;
    name.resize(name.size() - 7);
  }
  if (EndsWith(name, ",BoldItalic")) {
    font.Bold = font.Italic = true;
    name.resize(name.size() - 11);
  }

  for (const std::string& entry : List) {
    // PDF names usually come without blanks, so "TimesNewRoman" finds "Times New Roman". The entry
    // is returned with its blanks, as the provider knows it; case must match.
    if (WithoutBlanks(entry) == name) {
      font.Name = entry;
      return font;
    }
  }
  // Later tests win: flags 3, fixed pitch and serif, give "Times New Roman", and 66 gives it in
  // italic. Standard keeps its number, so ExpectedFamily can still find the right face for a
  // standard font that is not in the list.
  font.Name = "Arial";
  if (Flags & 1) font.Name = "Courier";
  if (Flags & 2) font.Name = "Times New Roman";
  if (Flags & 64) font.Italic = true;
  return font;
}

bool LoadInstalledFont(TFontTrueTypeParser& Parser, std::string_view FontName, int32_t Flags) {
  // The process's faces are read once and shared.
  const TSystemFont font = SelectSystemFont(FontName, Flags);
  for (const std::string& family : {font.Name, std::string("Arial")}) {
    auto data = InstalledFaceCache().FontData(InstalledFontProvider(), family, font.Bold, font.Italic, false);
    if (data && Parser.LoadFromView(data->View(), data)) return true;
  }
  return false;
}

// Reads from the given provider directly, past the process cache, which suits a caller with its
// own list.
bool LoadInstalledFont(TFontTrueTypeParser& Parser, std::string_view FontName, int32_t Flags,
                       const TInstalledFontList& List, TInstalledFontProvider& Provider) {
  TSystemFont font = SelectSystemFont(FontName, Flags, List);
  if (Parser.LoadFromString(Provider.FontData(font.Name, font.Bold, font.Italic))) return true;
  return Parser.LoadFromString(Provider.FontData("Arial", font.Bold, font.Italic));
}

bool LoadDingbats(TFontTrueTypeParser& Parser) { return Parser.LoadFromView(DingbatsFontResource(), nullptr); }

int32_t GlyphNameToUnicode(std::string_view Name) {
  const std::string_view table = GlyphNameTableResource();
  // Also keeps the index below within the 58 three-byte offsets, one for each character from "A"
  // to "z".
  if (Name.empty() || Name[0] < 'A' || Name[0] > 'z') return -1;
  const auto* t = reinterpret_cast<const unsigned char*>(table.data());
  const size_t b = size_t(Name[0] - 'A') * 3;
  size_t pos = size_t(t[b]) | size_t(t[b + 1]) << 8 | size_t(t[b + 2]) << 16;
  // pos is just past an entry's length byte; entries run while they start with the initial.
  while (pos < table.size() && table[pos] == Name[0]) {
    const size_t len = t[pos - 1];
    if (pos + len + 2 > table.size()) break;
    if (table.substr(pos, len) == Name) return int32_t(t[pos + len]) | int32_t(t[pos + len + 1]) << 8;
    // Steps over the name, its two value bytes and the next length byte: a two-letter name at 200
    // puts the next name at 205.
    pos += len + 3;
  }
  return -1;
}

}  // namespace vx
