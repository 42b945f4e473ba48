// Type 1 programs: cutting the portions, eexec decryption and the reading of the clear text and
// of the encrypted portion.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/PDFObjects.h"
#include "fonts/Type1Tokens.h"
#include "fonts/uFontType1.h"

namespace vx {

std::string TFontType1PFBParser::DecryptType1(uint16_t Key, int Skip, std::string_view Cipher) {
  std::string plain;
  if (Skip < 0) return std::string(Cipher);  // lenIV -1: not encrypted
  if (Cipher.size() <= static_cast<size_t>(Skip)) return plain;
  plain.resize(Cipher.size() - Skip);
  uint32_t r = Key;
  size_t out = 0;
  for (size_t i = 0; i < Cipher.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(Cipher[i]);
    if (i >= static_cast<size_t>(Skip)) plain[out++] = static_cast<char>(c ^ (r >> 8));
    r = ((c + r) * 52845u + 22719u) & 0xFFFFu;
  }
  return plain;
}

namespace {

// Skips a PFB segment header (128, type 1 or 2, 32-bit length) at Pos.
void SkipPFBSegmentHeader(std::string_view Data, size_t& Pos) {
  if (Data.size() >= Pos + 6 && uint8_t(Data[Pos]) == 128 && (Data[Pos + 1] == 1 || Data[Pos + 1] == 2)) Pos += 6;
}

std::string_view Cut(std::string_view Data, size_t& Pos, int64_t Length) {
  if (Pos >= Data.size() || Length <= 0) return {};
  const size_t n = std::min<size_t>(static_cast<size_t>(Length), Data.size() - Pos);
  std::string_view part = Data.substr(Pos, n);
  Pos += n;
  return part;
}

// Splits a program whose lengths are unknown: PFB segments by their own headers, else the clear
// text up to "eexec" and its white space, and the encrypted rest.
void SplitProgram(std::string_view Data, std::string_view& Clear, std::string_view& Encrypted) {
  if (Data.size() >= 6 && uint8_t(Data[0]) == 128 && Data[1] == 1) {
    auto Len = [&](size_t p) {
      return uint32_t(uint8_t(Data[p + 2])) | uint32_t(uint8_t(Data[p + 3])) << 8 | uint32_t(uint8_t(Data[p + 4])) << 16 |
             uint32_t(uint8_t(Data[p + 5])) << 24;
    };
    size_t pos = 6;
    Clear = Cut(Data, pos, Len(0));
    if (Data.size() >= pos + 6 && uint8_t(Data[pos]) == 128 && Data[pos + 1] == 2) {
      const uint32_t n = Len(pos);
      pos += 6;
      Encrypted = Cut(Data, pos, n);
    }
    return;
  }
  const size_t e = Data.find("eexec");
  if (e == std::string_view::npos) {
    Clear = Data;
    return;
  }
  size_t pos = e + 5;
  while (pos < Data.size() && (Data[pos] == ' ' || Data[pos] == '\t' || Data[pos] == '\r' || Data[pos] == '\n')) ++pos;
  Clear = Data.substr(0, pos);
  Encrypted = Data.substr(pos);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Binary eexec data never starts with four hexadecimal digits; the hexadecimal form does.
bool IsHexPortion(std::string_view Data) {
  if (Data.size() < 4) return false;
  for (int k = 0; k < 4; ++k)
    if (HexValue(Data[k]) < 0) return false;
  return true;
}

// Hexadecimal digit pairs, white space skipped, up to the first other byte.
std::string HexToBinary(std::string_view Data) {
  std::string out;
  out.reserve(Data.size() / 2);
  int high = -1;
  for (char c : Data) {
    const int v = HexValue(c);
    if (v < 0) {
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
      break;
    }
    if (high < 0) high = v;
    else out += char(high << 4 | v), high = -1;
  }
  return out;
}

}  // namespace

bool TFontType1PFBParser::LoadFromPDFStream(TPDFStream& Stream) {
  try {
    auto Length = [&](const char* Key) -> int64_t {
      TPDFDictionary* d = Stream.Dictionary();
      if (!d) return 0;
      const float v = d->FindValueByKeyNameDbl(Key, true, 0);
      return std::isfinite(v) && v > 0 && v < 2e9f ? static_cast<int64_t>(std::nearbyint(v)) : 0;
    };
    const int64_t l1 = Length("Length1"), l2 = Length("Length2"), l3 = Length("Length3");
    return LoadFromData(Stream.Unfilter(), l1, l2, l3);
  } catch (const std::exception&) {
    return false;
  }
}

bool TFontType1PFBParser::LoadFromData(std::string Data, int64_t Length1, int64_t Length2, int64_t /*Length3*/) {
  std::string_view data(Data), clear, encrypted;
  if (Length1 >= 1 && Length2 >= 1 && static_cast<uint64_t>(Length1) < data.size()) {
    size_t pos = 0;
    SkipPFBSegmentHeader(data, pos);
    clear = Cut(data, pos, Length1);
    SkipPFBSegmentHeader(data, pos);
    encrypted = Cut(data, pos, Length2);
    // Encrypted data never starts with white space: a /Length1 that stops short of the line end.
    while (!encrypted.empty() && (encrypted[0] == '\r' || encrypted[0] == '\n' || encrypted[0] == ' ' || encrypted[0] == '\t'))
      encrypted.remove_prefix(1);
    if (LoadPortions(clear, encrypted)) return true;
  }
  // Lengths missing or wrong: cut at eexec.
  SplitProgram(data, clear, encrypted);
  return LoadPortions(clear, encrypted);
}

bool TFontType1PFBParser::LoadPortions(std::string_view Clear, std::string_view Encrypted) {
  ClearFontChars();
  FSubrs.clear();
  FRD = "RD", FND = "ND", FNP = "NP";
  FLenIV = 4;
  FLenIVSeen = false;
  FMatrix = IdentityMatrix;
  FHasFontBBox = false;
  FClearTextPortion.assign(Clear);
  FEncryptedPlain = DecryptType1(55665, 4, IsHexPortion(Encrypted) ? HexToBinary(Encrypted) : std::string(Encrypted));
  try {
    ParseClearTextPortion();
    ParseEncryptedPortion();
  } catch (const std::bad_alloc&) {
    ClearFontChars();
  }
  return !FChars.empty();
}

void TFontType1PFBParser::Tokenize(std::string_view Text, TTokens& Tokens) {
  TType1Scanner scanner(Text, FRD, FND, FNP);
  bool inPrivate = false, inSubrs = false, inCharStrings = false, inProc = false;
  // A program may define Subrs twice (one array per device resolution): the first one counts.
  int subrsArrays = 0;
  std::string_view lastName;
  TPSToken prev, prev2, prev3;  // the tokens before the current one in a section
  TPSToken t;
  while (scanner.Next(t)) {
    if (t.Kind == TPSToken::Name) {
      if (t.Text == "Private") inPrivate = true;
      else if (t.Text == "Subrs") inSubrs = true, inCharStrings = false, ++subrsArrays;
      else if (t.Text == "CharStrings") inCharStrings = true, inSubrs = false;
    }
    if (inPrivate) {
      if (t.Kind == TPSToken::Name) lastName = t.Text;
      else if (t.Is("{")) inProc = true;
      else if (t.Is("}")) inProc = false;
      else if (inProc && t.Kind == TPSToken::Word && !lastName.empty()) {
        if (t.Text == "readstring") FRD = lastName, scanner.SetNames(FRD, FND, FNP);
        else if (t.Text == "def") FND = lastName, scanner.SetNames(FRD, FND, FNP);
        else if (t.Text == "put") FNP = lastName, scanner.SetNames(FRD, FND, FNP), inPrivate = false;
      }
    }
    if ((inSubrs || inCharStrings) && t.Kind == TPSToken::RD && t.Text == FRD) {
      const int64_t n = std::max<int64_t>(0, prev.Integer(0));
      const std::string_view bytes = scanner.TakeBinary(static_cast<size_t>(n));
      if (inSubrs && subrsArrays > 1) {
        // a later array: its charstrings are skipped
      } else if (inSubrs) {
        // "dup <index> <count> RD": stored at its index when that is sound, else in order.
        const int64_t index = prev3.Is("dup") ? prev2.Integer(-1) : -1;
        std::string plain = DecryptType1(4330, FLenIV, bytes);
        if (index >= 0 && static_cast<uint64_t>(index) < Text.size() / 4) {
          if (static_cast<size_t>(index) >= FSubrs.size()) FSubrs.resize(static_cast<size_t>(index) + 1);
          FSubrs[static_cast<size_t>(index)] = std::move(plain);
        } else {
          FSubrs.push_back(std::move(plain));
        }
      } else {
        Tokens.List.push_back(t);
        Tokens.List.push_back({TPSToken::Binary, bytes});
      }
      prev3 = prev2, prev2 = prev, prev = t;
      continue;
    }
    if (inSubrs && t.Kind == TPSToken::RD && t.Text == FND) inSubrs = false;
    if (inCharStrings && t.Kind == TPSToken::Word && t.Text == "end") inCharStrings = false;
    if (inSubrs || inCharStrings) prev3 = prev2, prev2 = prev, prev = t;
    Tokens.List.push_back(t);
    // lenIV precedes the subroutines, which are decrypted as they are read.
    if (Tokens.List.size() >= 2 && Tokens.List[Tokens.List.size() - 2].Kind == TPSToken::Name &&
        Tokens.List[Tokens.List.size() - 2].Text == "lenIV" && !FLenIVSeen) {
      FLenIVSeen = true;
      FLenIV = static_cast<int32_t>(t.Integer(4));
      if (FLenIV > 1 << 20) FLenIV = 4;
    }
  }
}

void TFontType1PFBParser::ParseClearTextPortion() {
  FEncoding = GetCharsetNames(ekStandardEncoding);
  TTokens tokens;
  Tokenize(FClearTextPortion, tokens);
  const auto& L = tokens.List;
  bool matrixSeen = false, bboxSeen = false, encodingSeen = false;
  for (size_t i = 0; i + 1 < L.size(); ++i) {
    if (L[i].Kind != TPSToken::Name) continue;
    const bool open = L[i + 1].Is("[") || L[i + 1].Is("{");
    if (!matrixSeen && L[i].Text == "FontMatrix" && open) {
      matrixSeen = true;
      double m[6] = {0, 0, 0, 0, 0, 0};
      size_t k = 0;
      while (k < 6 && i + 2 + k < L.size() && L[i + 2 + k].Kind == TPSToken::Number) m[k] = L[i + 2 + k].Value(), ++k;
      // Fewer than six numbers: the first one scales both axes.
      if (k < 6) m[1] = m[2] = m[4] = m[5] = 0, m[3] = m[0];
      SetFontMatrix(m);
    } else if (!bboxSeen && L[i].Text == "FontBBox" && open && i + 5 < L.size()) {
      bboxSeen = true;
      FHasFontBBox = true;
      for (int k = 0; k < 4; ++k) FFontBBox[k] = static_cast<float>(L[i + 2 + k].Value());
    } else if (!encodingSeen && L[i].Text == "Encoding") {
      encodingSeen = true;
      if (!(i + 2 < L.size() && L[i + 1].Kind == TPSToken::Number && L[i + 2].Is("array"))) continue;
      // After the initialising loop: "dup code /name put" up to the first def or readonly.
      size_t k = i + 3;
      while (k < L.size() && !L[k].Is("dup")) ++k;
      int64_t code = 0;
      for (; k < L.size() && !L[k].Is("def") && !L[k].Is("readonly"); ++k) {
        if (L[k].Kind == TPSToken::Number) code = std::llround(std::clamp(L[k].Value(), -1e9, 1e9));
        else if (L[k].Kind == TPSToken::Name && code >= 0 && code <= 255) FEncoding[code] = AnsiString(L[k].Text);
      }
    }
  }
}

void TFontType1PFBParser::ParseEncryptedPortion() {
  TTokens tokens;
  Tokenize(FEncryptedPlain, tokens);
  const auto& L = tokens.List;
  size_t i = 0;
  while (i < L.size() && !(L[i].Kind == TPSToken::Name && L[i].Text == "CharStrings")) ++i;
  if (i >= L.size()) return;
  ClearFontChars();
  int64_t n = i + 1 < L.size() ? L[i + 1].Integer(0) : 0;  // declared count; 0 or less: no limit
  for (size_t k = i + 1; k + 1 < L.size(); ++k) {
    if (L[k].Kind != TPSToken::RD || L[k].Text != FRD || k < 2) continue;
    std::string_view name = L[k - 2].Kind == TPSToken::Name ? L[k - 2].Text : std::string_view();
    if (!name.empty() && L[k + 1].Kind == TPSToken::Binary) AddFontChar(name, L[k + 1].Text);
    if (--n == 0) break;
  }
}

}  // namespace vx
