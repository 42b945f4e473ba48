// PDF position scanners, token splitters and searching over 1-based byte strings.
#include "core/uGlobals.h"

#include <utility>

namespace vx {
namespace {

// The byte at a 1-based position known to lie inside S.
inline unsigned char At(std::string_view s, int64_t pos) {
  return static_cast<unsigned char>(s[static_cast<size_t>(pos - 1)]);
}

inline bool Inside(std::string_view s, int64_t pos) {
  return pos >= 1 && pos <= static_cast<int64_t>(s.size());
}

inline char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// Deletes leading white-space bytes while more than one byte remains.
void TrimLeadingWhiteKeepLast(AnsiString& s) {
  size_t n = 0;
  while (n + 1 < s.size() && IsPDFWhiteSpace(static_cast<unsigned char>(s[n]))) ++n;
  s.erase(0, n);
}

std::string_view TrimControl(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

}  // namespace

bool SkipWhiteSpace(std::string_view S, int64_t& Pos) {
  int64_t start = Pos;
  while (Inside(S, Pos) && IsPDFWhiteSpace(At(S, Pos))) ++Pos;
  return Pos != start;
}

bool SkipWhiteSpaceToEOL(std::string_view S, int64_t& Pos) {
  const int64_t start = Pos;
  while (Inside(S, Pos) && IsPDFWhiteSpace(At(S, Pos))) {
    if (At(S, Pos) == 10) {
      if (Pos - 1 >= start && Pos - 1 >= 1 && At(S, Pos - 1) == 13) --Pos;
      break;
    }
    ++Pos;
  }
  return Pos != start;
}

bool SkipWhiteSpaceAfterEOL(std::string_view S, int64_t& Pos) {
  const int64_t start = Pos;
  while (Inside(S, Pos) && IsPDFWhiteSpace(At(S, Pos))) {
    bool lf = At(S, Pos) == 10;
    ++Pos;
    if (lf) break;
  }
  return Pos != start;
}

bool ReadUntilWhiteSpace(std::string_view S, int64_t& Pos, AnsiString& Token) {
  const int64_t start = Pos;
  while (Inside(S, Pos) && !IsPDFWhiteSpace(At(S, Pos))) ++Pos;
  if (Pos == start) {
    Token.clear();
    return false;
  }
  Token.assign(S.substr(static_cast<size_t>(start - 1), static_cast<size_t>(Pos - start)));
  return true;
}

void SkipWhiteAndComments(int64_t& Pos, int64_t EndPos, const char* Buffer) {
  if (Pos < 1 || Pos >= EndPos) return;
  auto byte = [&](int64_t p) { return static_cast<unsigned char>(Buffer[p - 1]); };
  for (;;) {
    const int64_t before = Pos;
    while (Pos < EndPos && IsPDFWhiteSpace(byte(Pos))) ++Pos;
    if (Pos < EndPos && byte(Pos) == '%') {
      while (Pos < EndPos && !IsEOL(byte(Pos))) ++Pos;
    }
    if (Pos == before || Pos >= EndPos) return;
  }
}

void StripToNumber(AnsiString& S) {
  if (S.size() <= 1) return;
  size_t n = 0;
  while (n + 1 < S.size() && !IsNumChar(static_cast<unsigned char>(S[n]))) ++n;
  S.erase(0, n);
}

void ExtractLeadingNumber(AnsiString& S, AnsiString& Number) {
  Number.clear();
  StripToNumber(S);
  if (S.size() <= 1) return;
  size_t n = 0;
  while (n + 1 < S.size() && IsNumChar(static_cast<unsigned char>(S[n]))) ++n;
  Number.assign(S, 0, n);
  S.erase(0, n);
}

void ExtractFirstToken(AnsiString& S, AnsiString& Token) {
  Token.clear();
  if (S.size() <= 1) return;
  TrimLeadingWhiteKeepLast(S);
  if (S.size() > 1) {
    std::string_view v(S);
    size_t len;
    if (v.starts_with("obj<<") || v.starts_with("obj[") || v.starts_with("obj/")) {
      len = 3;
    } else {
      len = 0;
      while (len < v.size() && !IsPDFWhiteSpace(static_cast<unsigned char>(v[len]))) ++len;
      if (len == v.size()) {
        Token = std::move(S);
        S.clear();
        return;
      }
    }
    Token.assign(S, 0, len);
    S.erase(0, len);
  }
  TrimLeadingWhiteKeepLast(S);
}

int64_t LastPos(std::string_view Sub, std::string_view S, int64_t Start) {
  const int64_t len = static_cast<int64_t>(S.size());
  if (Start < 1 || Start > len) Start = len;
  if (Sub.empty() || Start < static_cast<int64_t>(Sub.size())) return 0;
  size_t p = S.rfind(Sub, static_cast<size_t>(Start - 1));
  return p == std::string_view::npos ? 0 : static_cast<int64_t>(p) + 1;
}

int32_t IndexOfAnsiString(std::string_view S, std::span<const std::string_view> Items) {
  for (size_t i = 0; i < Items.size(); ++i) {
    std::string_view item = Items[i];
    if (item.size() != S.size()) continue;
    bool same = true;
    for (size_t k = 0; k < S.size() && same; ++k) same = FoldAscii(S[k]) == FoldAscii(item[k]);
    if (same) return static_cast<int32_t>(i);
  }
  return -1;
}

void SplitKeyValue(std::string_view Text, char Separator, AnsiString& Tail, AnsiString& Head) {
  size_t p = Text.find(Separator);
  if (p == std::string_view::npos) {
    Head.assign(TrimControl(Text));
    Tail.clear();
    return;
  }
  Head.assign(TrimControl(Text.substr(0, p)));
  Tail.assign(TrimControl(Text.substr(p + 1)));
}

TRectF NormalizeRectF(const TRectF& R) {
  TRectF r = R;
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  return r;
}

}  // namespace vx
