// Reads one integer entry of a dictionary straight from its PDF text, digit for digit.
#include <cstdint>
#include <string_view>

#include "core/PDFEncryption.h"

namespace vx {
namespace {

bool IsWhite(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
bool IsDelim(unsigned char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
         c == '}' || c == '/' || c == '%';
}

// A cursor over PDF text that steps over one token or one whole value at a time.
class Scanner {
 public:
  explicit Scanner(std::string_view t) : t_(t) {}

  void SkipWhite() {
    while (p_ < t_.size()) {
      unsigned char c = uint8_t(t_[p_]);
      if (IsWhite(c)) {
        ++p_;
      } else if (c == '%') {
        while (p_ < t_.size() && t_[p_] != '\n' && t_[p_] != '\r') ++p_;
      } else {
        break;
      }
    }
  }
  bool AtEnd() { SkipWhite(); return p_ >= t_.size(); }
  bool Starts(std::string_view s) { SkipWhite(); return t_.substr(p_, s.size()) == s; }
  void Advance(size_t n) { p_ = std::min(t_.size(), p_ + n); }

  // A regular token (number, keyword, or a name with its '/').
  std::string_view Regular() {
    SkipWhite();
    size_t start = p_;
    if (p_ < t_.size() && t_[p_] == '/') ++p_;
    while (p_ < t_.size() && !IsWhite(uint8_t(t_[p_])) && !IsDelim(uint8_t(t_[p_]))) ++p_;
    return t_.substr(start, p_ - start);
  }

  // Steps over one value: a string, an array, a dictionary or a token. The ending of a
  // reference ("0 R" after a number) is consumed with it. Returns false at the end or at a
  // closing delimiter.
  bool SkipValue(int depth = 0) {
    SkipWhite();
    if (p_ >= t_.size() || depth > 256) return false;
    const char c = t_[p_];
    if (c == '(') return SkipLiteral();
    if (Starts("<<")) {
      Advance(2);
      while (!AtEnd() && !Starts(">>"))
        if (!SkipValue(depth + 1)) Advance(1);
      Advance(2);
      return true;
    }
    if (c == '<') {
      while (p_ < t_.size() && t_[p_] != '>') ++p_;
      Advance(1);
      return true;
    }
    if (c == '[') {
      Advance(1);
      while (!AtEnd() && !Starts("]"))
        if (!SkipValue(depth + 1)) Advance(1);
      Advance(1);
      return true;
    }
    if (c == ']' || c == '>' || c == ')' || c == '{' || c == '}') return false;
    std::string_view tok = Regular();
    if (IsInteger(tok)) SkipReferenceTail();
    return !tok.empty();
  }

  // After a number: " G R" makes it a reference; steps over those two tokens if present.
  bool SkipReferenceTail() {
    const size_t save = p_;
    std::string_view gen = Regular();
    if (IsInteger(gen) && Regular() == "R") return true;
    p_ = save;
    return false;
  }

  static bool IsInteger(std::string_view s) {
    size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    if (i == s.size() || s.size() - i > 18) return false;
    for (; i < s.size(); ++i)
      if (s[i] < '0' || s[i] > '9') return false;
    return true;
  }

 private:
  bool SkipLiteral() {
    int nest = 0;
    for (; p_ < t_.size(); ++p_) {
      const char c = t_[p_];
      if (c == '\\') {
        ++p_;
      } else if (c == '(') {
        ++nest;
      } else if (c == ')' && --nest == 0) {
        ++p_;
        return true;
      }
    }
    return true;
  }

  std::string_view t_;
  size_t p_ = 0;
};

}  // namespace

bool ScanDictionaryInteger(std::string_view text, std::string_view key, int64_t& value) {
  Scanner s(text);
  // The first dictionary of the text (after an "N G obj" header, for instance).
  while (!s.AtEnd() && !s.Starts("<<")) s.Advance(1);
  if (s.AtEnd()) return false;
  s.Advance(2);
  while (!s.AtEnd() && !s.Starts(">>")) {
    if (!s.Starts("/")) {  // not a key: step over it
      if (!s.SkipValue()) s.Advance(1);
      continue;
    }
    std::string_view name = s.Regular();
    if (name.substr(1) != key) {
      s.SkipValue();
      continue;
    }
    std::string_view tok = s.Regular();
    if (!Scanner::IsInteger(tok) || s.SkipReferenceTail()) return false;
    const bool neg = tok[0] == '-';
    int64_t v = 0;
    for (char c : tok)
      if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
    value = neg ? -v : v;
    return true;
  }
  return false;
}

}  // namespace vx
