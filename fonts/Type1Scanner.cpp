// The PostScript scanner of Type 1 programs.
#include "fonts/Type1Tokens.h"

namespace vx {

namespace {

// Cuts the text of a Type 1 program into tokens that are views into that text, so the text must
// outlive them. Next skips white space and comments, then tells the token kind by its first
// character, and both it and TakeBinary move the same position. After a token that announces
// binary data the caller must call TakeBinary before Next, or the raw bytes would be scanned as
// PostScript.
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0; }
bool IsDelim(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
         c == '%';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// Matches whole words only: "|" is not found at the start of "|-". An empty name matches nothing.
bool TType1Scanner::NameAt(std::string_view Name) const {
  if (Name.empty() || FText.substr(FPos, Name.size()) != Name) return false;
  const size_t end = FPos + Name.size();
  return end >= FText.size() || IsWhite(FText[end]) || IsDelim(FText[end]);
}

// Steps over the single separator after the announcing token, then takes Count bytes, or what is
// left if the text is shorter.
std::string_view TType1Scanner::TakeBinary(size_t Count) {
  if (FPos < FText.size()) ++FPos;
  const size_t n = std::min(Count, FText.size() - FPos);
  std::string_view bytes = FText.substr(FPos, n);
  FPos += n;
  return bytes;
}

bool TType1Scanner::Next(TPSToken& Token) {
  const size_t size = FText.size();
  for (;;) {
    while (FPos < size && IsWhite(FText[FPos])) ++FPos;
    if (FPos < size && FText[FPos] == '%') {
      while (FPos < size && FText[FPos] != '\r' && FText[FPos] != '\n') ++FPos;
      continue;
    }
    break;
  }
  if (FPos >= size) return false;
  const size_t start = FPos;
  const char c = FText[FPos];
  auto Take = [&](TPSToken::TKind Kind, size_t From, size_t To) {
    Token = {Kind, FText.substr(From, To - From)};
    return true;
  };
  if (c == '[' || c == ']' || c == '{' || c == '}') return ++FPos, Take(TPSToken::Punct, start, FPos);
  // Tried before numbers and words, because these names are free to choose: "-|" would otherwise
  // break into "-" and "|".
  for (std::string_view name : {FRD, FND, FNP})
    if (NameAt(name)) return FPos += name.size(), Take(TPSToken::RD, start, FPos);
  if (c == '-' || c == '.' || IsDigit(c)) {
    // Only one dot belongs to a number, so "1.2.3" reads as "1.2" and ".3".
    bool dot = c == '.';
    ++FPos;
    while (FPos < size && (IsDigit(FText[FPos]) || (FText[FPos] == '.' && !dot))) dot |= FText[FPos++] == '.';
    // An exponent ("1e-3") belongs to the number.
    if (FPos + 1 < size && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
      size_t p = FPos + 1;
      if (FText[p] == '-' || FText[p] == '+') ++p;
      // FPos moves only once a digit is found: "12exch" stays the number 12 followed by the word
      // "exch".
      if (p < size && IsDigit(FText[p])) {
        while (p < size && IsDigit(FText[p])) ++p;
        FPos = p;
      }
    }
    const std::string_view text = FText.substr(start, FPos - start);
    const bool numeric = text != "-" && text != "." && text != "-.";
    return Take(numeric ? TPSToken::Number : TPSToken::Word, start, FPos);
  }
  if (c == '(') {
    // Nested parentheses are counted, and a backslash hides the next character, so "(a(b)\))" is
    // one string.
    int depth = 0;
    for (size_t p = FPos; p < size; ++p) {
      const char k = FText[p];
      if (k == '\\') {
        ++p;
      } else if (k == '(') {
        ++depth;
      } else if (k == ')' && --depth == 0) {
        FPos = p + 1;
        return Take(TPSToken::String, start, FPos);
      }
    }
    // An unclosed string ends the scan; FPos stays put, so further calls return false as well.
    return false;
  }
  // Dictionary brackets ("<< ... >>" in FontInfo) are punctuation, not hex strings.
  if ((c == '<' || c == '>') && FPos + 1 < size && FText[FPos + 1] == c) return FPos += 2, Take(TPSToken::Punct, start, FPos);
  if (c == '<' && FPos + 2 < size) {
    const size_t close = FText.find('>', FPos + 1);
    if (close == std::string_view::npos) return false;
    FPos = close + 1;
    return Take(TPSToken::Hex, start + 1, close);
  }
  if (c == '/') {
    ++FPos;
    while (FPos < size && !IsWhite(FText[FPos]) && !IsDelim(FText[FPos])) ++FPos;
    // The slash is left out of the text; "/" alone gives an empty name.
    return Take(TPSToken::Name, start + 1, FPos);
  }
  if (IsLetter(c)) {
    while (FPos < size && !IsWhite(FText[FPos]) && !IsDelim(FText[FPos])) ++FPos;
    return Take(TPSToken::Word, start, FPos);
  }
  // Any other byte (a stray ">" or ")") is a word of its own: scanning goes on after it.
  return ++FPos, Take(TPSToken::Word, start, FPos);
}

}  // namespace vx
