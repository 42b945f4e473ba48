// ToUnicode CMaps: the line-based section reader and the byte-code display text.
#include <algorithm>

#include "fonts/FontCMap.h"

namespace vx {

namespace {

// Most UTF-16 units one destination keeps.
constexpr size_t kMaxDestinationUnits = 16;

// Strips every byte up to the space character from both ends, control bytes and NUL included. The
// unsigned casts keep bytes from 0x80 up from counting as negative and being stripped too.
std::string_view Trim(std::string_view S) {
  while (!S.empty() && static_cast<unsigned char>(S.front()) <= ' ') S.remove_prefix(1);
  while (!S.empty() && static_cast<unsigned char>(S.back()) <= ' ') S.remove_suffix(1);
  return S;
}

// Gives -1 for a character that is no hex digit; ReadHexCode tests for that before it shifts
// digits together.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct THexCode {
  uint32_t Value = 0;        // codes of up to 8 digits, unsigned
  std::u16string Units;      // a destination of several whole units
  bool FourDigits = false;
  bool TwoDigits = false;
};

// Takes the first <hex> off the front of Text. Sources read up to 8 digits; destinations also
// read several whole 4-digit units.
bool ReadHexCode(std::string_view& Text, THexCode& Code, bool Destination) {
  const size_t lt = Text.find('<'), gt = Text.find('>');
  Code = THexCode();
  // Without a complete <...> at hand the rest of Text is dropped, so callers that loop on the
  // result stop here.
  if (lt == std::string_view::npos || gt == std::string_view::npos || gt < lt) {
    Text = {};
    return false;
  }
  const std::string_view inner = Text.substr(lt + 1, gt - lt - 1);
  Code.FourDigits = Trim(inner).size() == 4;
  Code.TwoDigits = Trim(inner).size() == 2;
  // Text moves past the code before its digits are checked, so a malformed code is consumed too.
  // The trim lets callers test Text.empty() for the end of the section.
  Text = Trim(Text.substr(gt + 1));
  if (inner.empty()) return false;
  for (char c : inner)
    if (HexDigit(c) < 0) return false;
  // Up to 8 digits fit Value. A destination of exactly 8 digits goes on to be split into units as
  // well: <D83DDE00> yields the units D83D and DE00, which AddEntry then uses instead of Value.
  if (inner.size() <= 8) {
    for (char c : inner) Code.Value = Code.Value << 4 | static_cast<uint32_t>(HexDigit(c));
    if (!(Destination && inner.size() == 8)) return true;
  } else if (!Destination || inner.size() % 4 != 0 || inner.size() > 4 * kMaxDestinationUnits) {
    return false;
  }
  // Each group of four digits is one UTF-16 unit. Only lengths divisible by 4 get here, so
  // inner[k] stays in range.
  for (size_t i = 0; i < inner.size(); i += 4) {
    char16_t u = 0;
    for (size_t k = i; k < i + 4; ++k) u = static_cast<char16_t>(u << 4 | HexDigit(inner[k]));
    Code.Units.push_back(u);
  }
  return true;
}

// Adds one entry for the codes Lo to Hi. Callers make sure that Hi is not below Lo, or the
// unsigned difference would wrap.
void AddEntry(TPDFCMap& CMap, uint32_t Lo, uint32_t Hi, const THexCode& Dest) {
  TPDFCMapEntry e;
  e.StartCode = static_cast<uint16_t>(Lo);
  // A span beyond 16 bits ends at the last 16-bit code.
  e.EndCode = (Hi - Lo > 0xFFFF || static_cast<uint16_t>(Hi) < e.StartCode) ? 0xFFFF : static_cast<uint16_t>(Hi);
  // Only the last unit counts up along a range, so it becomes ResultCode and the units before it a
  // fixed prefix. With <00660069> for codes 5 to 6, code 5 gives 0066 0069 and code 6 gives 0066
  // 006A.
  if (Dest.Units.size() > 1) {
    e.ResultCode = Dest.Units.back();
    e.ResultPrefix = Dest.Units.substr(0, Dest.Units.size() - 1);
  } else {
    e.ResultCode = static_cast<uint16_t>(Dest.Units.empty() ? Dest.Value : Dest.Units[0]);
  }
  CMap.push_back(std::move(e));
}

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; }
// These characters end a word without a blank, so a keyword directly followed by '<' is still
// recognised.
bool IsDelimiter(char c) { return std::string_view("()<>[]{}/%").find(c) != std::string_view::npos; }

// The position of the ')' that closes the literal string opening at Pos (npos when none).
size_t SkipLiteral(std::string_view Text, size_t Pos) {
  int depth = 0;
  for (size_t i = Pos; i < Text.size(); ++i) {
    // An escaped character is stepped over, so \( and \) do not change the nesting depth.
    if (Text[i] == '\\') ++i;
    else if (Text[i] == '(') ++depth;
    else if (Text[i] == ')' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

enum { skNone = 0, skCodeSpace = 1, skBfRange = 2, skBfChar = 3 };

// Text is the whole trimmed body of one section, not a single line. FourDigits is only ever raised
// here, so its starting value is up to the caller. Entries are appended unsorted.
void ParseCMapLine(int Kind, std::string_view Text, TPDFCMap& Codes, bool& FourDigits, TPDFCMap* OneByte) {
  THexCode lo, hi, dest;
  // With OneByte, the entries of one-byte sources go there.
  auto target = [&]() -> TPDFCMap& { return OneByte && lo.TwoDigits ? *OneByte : Codes; };
  switch (Kind) {
    case skCodeSpace:
      // Counts only when the section holds exactly one pair of codes: Text must be empty after the
      // second.
      if (ReadHexCode(Text, lo, false) && ReadHexCode(Text, hi, false) && lo.Value <= hi.Value && Text.empty() &&
          hi.FourDigits)
        FourDigits = true;
      break;
    case skBfRange:
      // The first malformed or descending range ends the section, and entries added before it
      // stay. The last test guards Text.front() below.
      while (ReadHexCode(Text, lo, false) && ReadHexCode(Text, hi, false) && hi.Value >= lo.Value && !Text.empty()) {
        if (hi.FourDigits) FourDigits = true;
        if (Text.front() == '[') {
          const size_t close = Text.find(']');
          if (close == std::string_view::npos) return;
          std::string_view items = Trim(Text.substr(1, close - 1));
          // The 64-bit counter lets a range ending at 0xFFFFFFFF finish. The shorter of range and
          // array decides: <01> <03> [<0041> <0042>] maps codes 1 and 2 and leaves 3 unmapped.
          for (uint64_t code = lo.Value; code <= hi.Value && ReadHexCode(items, dest, true); ++code)
            AddEntry(target(), static_cast<uint32_t>(code), static_cast<uint32_t>(code), dest);
          Text = Trim(Text.substr(close + 1));
        } else {
          // A single destination makes one entry for the whole range; CMapEntryText works out the
          // result of each code in it.
          if (!ReadHexCode(Text, dest, true)) return;
          AddEntry(target(), lo.Value, hi.Value, dest);
        }
      }
      break;
    case skBfChar:
      while (ReadHexCode(Text, lo, false) && ReadHexCode(Text, dest, true)) {
        AddEntry(target(), lo.Value, lo.Value, dest);
        if (dest.FourDigits) FourDigits = true;
      }
      break;
  }
}

}  // namespace

// Walks the text word by word and hands each complete section to ParseCMapLine. A section whose
// end keyword never comes adds nothing.
TPDFCMap ParseToUnicodeCMap(std::string_view Text, bool& FourDigits, TPDFCMap* OneByte) {
  // Sections are found by their keywords as PostScript words, wherever the lines break: a CMap
  // written on one line, or with blanks after its keywords, reads like any other.
  TPDFCMap cmap;
  int kind = skNone;
  std::string_view endWord;
  size_t sectionStart = 0;
  size_t pos = 0;
  while (pos < Text.size()) {
    const char c = Text[pos];
    if (IsWhite(c)) {
      ++pos;
    } else if (c == '%') {
      // A comment without a line end sets pos to npos, which also ends the loop.
      pos = Text.find_first_of("\r\n", pos);
    } else if (c == '(' || c == '<') {
      // Strings and hex strings hold no keywords.
      pos = c == '(' ? SkipLiteral(Text, pos) : Text.find('>', pos);
      // Adding 1 to npos would wrap to 0 and start the scan again from the top.
      if (pos != std::string_view::npos) ++pos;
    } else if (IsDelimiter(c)) {
      ++pos;
    } else {
      const size_t start = pos;
      while (pos < Text.size() && !IsWhite(Text[pos]) && !IsDelimiter(Text[pos])) ++pos;
      const std::string_view word = Text.substr(start, pos - start);
      if (kind == skNone) {
        if (word == "begincodespacerange") kind = skCodeSpace, endWord = "endcodespacerange";
        else if (word == "beginbfrange") kind = skBfRange, endWord = "endbfrange";
        else if (word == "beginbfchar") kind = skBfChar, endWord = "endbfchar";
        // Set at each word outside a section, so after a begin keyword it marks the first
        // character of the body.
        sectionStart = pos;
      } else if (word == endWord) {
        ParseCMapLine(kind, Trim(Text.substr(sectionStart, start - sectionStart)), cmap, FourDigits, OneByte);
        kind = skNone;
      }
    }
  }
  auto byStart = [](const TPDFCMapEntry& a, const TPDFCMapEntry& b) { return a.StartCode < b.StartCode; };
  // ApplyCMapToDisplay needs ascending start codes. The stable sort keeps entries with equal
  // starts in file order, so the earlier one wins there.
  std::stable_sort(cmap.begin(), cmap.end(), byStart);
  if (OneByte) std::stable_sort(OneByte->begin(), OneByte->end(), byStart);
  return cmap;
}

// Code must lie within the entry's range. With StartCode 0x20 and ResultCode 0x41, code 0x22 gives
// 0x43.
std::u16string CMapEntryText(const TPDFCMapEntry& Entry, uint16_t Code) {
  std::u16string text = Entry.ResultPrefix;
  text.push_back(static_cast<char16_t>(static_cast<uint16_t>(Entry.ResultCode + (Code - Entry.StartCode))));
  return text;
}

// Fills the text of each byte code from the first entry that covers it; codes without an entry
// stay empty. CMap must be sorted by StartCode, as ParseToUnicodeCMap leaves it.
TFontCharsetDisplay ApplyCMapToDisplay(const TPDFCMap& CMap) {
  TFontCharsetDisplay display;
  size_t from = 0;
  for (uint16_t c = 0; c < 256 && from < CMap.size(); ++c) {
    for (size_t i = from; i < CMap.size(); ++i) {
      const TPDFCMapEntry& e = CMap[i];
      if (e.StartCode <= c && c <= e.EndCode) {
        // The display holds bytes, so only the low half of each unit is kept: 0x2019 becomes 0x19.
        for (char16_t u : CMapEntryText(e, c)) display[c].push_back(static_cast<char>(u & 0xFF));
        // The search resumes at this entry, not after it, as its range may cover the next code.
        // Entries before it start no later and ended below c, so they cannot match a higher code.
        from = i;
        break;
      }
    }
  }
  return display;
}

}  // namespace vx
