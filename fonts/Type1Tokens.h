// The PostScript scanner of Type 1 programs: tokens as views into the program text.
#pragma once

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "fonts/uFontType1.h"

namespace vx {

struct TPSToken {
  enum TKind : uint8_t { None, Punct, RD, Number, String, Hex, Name, Word, Binary };
  TKind Kind = None;
  std::string_view Text;  // names without "/", strings with their parentheses, hex without "<>"

  bool Is(std::string_view S) const { return (Kind == Punct || Kind == Word) && Text == S; }
  double Value() const {
    if (Kind != TPSToken::Number) return 0;
    double v = 0;
    auto r = std::from_chars(Text.data(), Text.data() + Text.size(), v);
    return r.ec == std::errc() && std::isfinite(v) ? v : 0;
  }
  // The integer value, Default when the token is not an integer.
  int64_t Integer(int64_t Default) const {
    if (Kind != TPSToken::Number) return Default;
    int64_t v = 0;
    auto r = std::from_chars(Text.data(), Text.data() + Text.size(), v);
    return r.ec == std::errc() && r.ptr == Text.data() + Text.size() ? v : Default;
  }
};

struct TFontType1PFBParser::TTokens {
  std::vector<TPSToken> List;
};

class TType1Scanner {
 public:
  TType1Scanner(std::string_view Text, std::string_view RD, std::string_view ND, std::string_view NP)
      : FText(Text), FRD(RD), FND(ND), FNP(NP) {}
  void SetNames(std::string_view RD, std::string_view ND, std::string_view NP) { FRD = RD, FND = ND, FNP = NP; }
  // The next token; False when none can be read (which ends the scan).
  bool Next(TPSToken& Token);
  // After an RD token: one blank, then Count bytes (fewer at the end of the text).
  std::string_view TakeBinary(size_t Count);

 private:
  bool NameAt(std::string_view Name) const;
  std::string_view FText;
  size_t FPos = 0;
  std::string_view FRD, FND, FNP;
};

}  // namespace vx
