// Searching the words of a page for a word or a sequence of words.
#include "render/uPageText.h"

namespace vx {

namespace {

char16_t UpperChar(char16_t c) {
  if (c >= u'a' && c <= u'z') return char16_t(c - 32);
  if (c < 0x80) return c;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return char16_t(c - 32);
  if (c == 0xFF) return 0x178;
  if (c == 0xB5) return 0x39C;
  if (c >= 0x100 && c <= 0x17F) {
    // Pairs upper/lower, even first, except the stretches 0x139..0x148 and 0x179..0x17E (odd first).
    const bool oddFirst = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if (oddFirst) return (c % 2 == 0) ? char16_t(c - 1) : c;
    return (c % 2 == 1) ? char16_t(c - 1) : c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return char16_t(c - 32);
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x430 && c <= 0x44F) return char16_t(c - 32);
  if (c >= 0x450 && c <= 0x45F) return char16_t(c - 80);
  return c;
}

// Terms at blanks and control characters; a double-quoted part is one term.
std::vector<std::u16string> SplitTerms(const std::u16string& Text) {
  std::vector<std::u16string> terms;
  std::u16string cur;
  bool quoted = false;
  for (char16_t c : Text) {
    if (c == u'"') {
      if (quoted || !cur.empty()) terms.push_back(cur);
      cur.clear();
      quoted = !quoted;
    } else if (!quoted && c >= 1 && c <= 32) {
      if (!cur.empty()) terms.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) terms.push_back(cur);
  std::erase_if(terms, [](const std::u16string& t) { return t.empty(); });
  return terms;
}

}  // namespace

std::u16string UpperCaseText(std::u16string_view Text) {
  std::u16string out(Text);
  for (char16_t& c : out) c = UpperChar(c);
  return out;
}

bool FindText(const TTextRecordArray& Records, float PageHeight, const std::u16string& Text, bool CaseSensitive,
              float& Left, float& Top, float& Width, float& Height, int32_t Occurence, int32_t& Index) {
  std::vector<std::u16string> terms = SplitTerms(Text);
  if (terms.empty() || Records.empty() || Occurence <= 0) return false;
  if (Index < 0 || size_t(Index) >= Records.size()) return false;
  if (!CaseSensitive)
    for (auto& t : terms) t = UpperCaseText(t);
  auto word = [&](size_t i) { return CaseSensitive ? Records[i].Word : UpperCaseText(Records[i].Word); };
  int32_t left = Occurence;
  for (size_t i = size_t(Index); i < Records.size(); ++i) {
    const std::u16string w = word(i);
    bool hit = w == terms[0] || (terms.size() == 1 && w.find(terms[0]) != std::u16string::npos);
    if (hit && terms.size() > 1) {
      if (Records.size() - i < terms.size()) hit = false;
      for (size_t k = 1; hit && k < terms.size(); ++k)
        hit = word(i + k) == terms[k] && Records[i + k].TopLeft.Y == Records[i].TopLeft.Y;
    }
    if (!hit || --left > 0) continue;
    const TTextRecord& r = Records[i];
    Left = r.TopLeft.X;
    Top = PageHeight - r.BottomRight.Y;
    Height = r.BottomRight.Y - r.TopLeft.Y;
    Width = terms.size() == 1 ? r.BottomRight.X - r.TopLeft.X : Records[i + terms.size() - 1].BottomRight.X - Left;
    Index = int32_t(i) + 1;
    return true;
  }
  return false;
}

}  // namespace vx
