// Locale-free conversions between PDF number text and numbers.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "core/uGlobals.h"

namespace vx {
namespace {

// The parts of a number text of the accepted grammar.
struct NumberParts {
  bool negative = false;
  std::string_view intDigits;
  std::string_view fracDigits;
  bool expNegative = false;
  std::string_view expDigits;
};

bool SplitNumber(std::string_view s, NumberParts& p) {
  size_t i = 0, n = s.size();
  auto digitsFrom = [&](size_t from) {
    size_t j = from;
    while (j < n && IsDigit(static_cast<unsigned char>(s[j]))) ++j;
    return j;
  };
  while (i < n && s[i] == ' ') ++i;
  if (i < n && (s[i] == '+' || s[i] == '-')) p.negative = s[i++] == '-';
  size_t e = digitsFrom(i);
  p.intDigits = s.substr(i, e - i);
  i = e;
  if (i < n && s[i] == '.') {
    e = digitsFrom(++i);
    p.fracDigits = s.substr(i, e - i);
    i = e;
  }
  if (p.intDigits.empty() && p.fracDigits.empty()) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) p.expNegative = s[i++] == '-';
    e = digitsFrom(i);
    if (e == i) return false;
    p.expDigits = s.substr(i, e - i);
    i = e;
  }
  while (i < n && s[i] == ' ') ++i;
  return i == n;
}

// Decimal exponent of the leading non-zero digit (value ~ 10^result); false for a zero value.
bool LeadingExponent(const NumberParts& p, int64_t& result) {
  int64_t exp = 0;
  for (char c : p.expDigits) {
    exp = exp * 10 + (c - '0');
    if (exp > 100000000) break;  // far beyond any floating range
  }
  if (p.expNegative) exp = -exp;
  for (size_t k = 0; k < p.intDigits.size(); ++k)
    if (p.intDigits[k] != '0') {
      result = exp + static_cast<int64_t>(p.intDigits.size() - k) - 1;
      return true;
    }
  for (size_t k = 0; k < p.fracDigits.size(); ++k)
    if (p.fracDigits[k] != '0') {
      result = exp - static_cast<int64_t>(k) - 1;
      return true;
    }
  return false;
}

AnsiString FiniteOrZero(const char* begin, const char* end) {
  AnsiString s(begin, end);
  // A value that rounds to zero is written without a sign.
  if (!s.empty() && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

}  // namespace

const TFormatSettings PDFFormatSettings{'.', 0};

namespace {

// Plain decimals ([sign] digits [. digits]) whose digits fit a float's mantissa: the mantissa and
// the power of ten (at most 10^10) are exact floats, so their quotient is correctly rounded.
bool TryFastDecimal(std::string_view S, float& Value) {
  static constexpr float kPow10[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  size_t i = 0, n = S.size();
  bool negative = false;
  if (i < n && (S[i] == '-' || S[i] == '+')) negative = S[i++] == '-';
  uint32_t m = 0;
  int digits = 0, frac = 0;
  bool dot = false;
  for (; i < n; ++i) {
    char c = S[i];
    if (c >= '0' && c <= '9') {
      m = m * 10 + static_cast<uint32_t>(c - '0');
      if (m > (1u << 24)) return false;
      ++digits;
      if (dot) ++frac;
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      return false;
    }
  }
  if (digits == 0 || frac > 10) return false;
  float v = static_cast<float>(m);
  if (frac) v /= kPow10[frac];
  Value = negative ? -v : v;
  return true;
}

}  // namespace

bool PDFTryStrToFloat(std::string_view S, float& Value) {
  if (TryFastDecimal(S, Value)) return true;
  NumberParts p;
  if (!SplitNumber(S, p)) return false;
  // Canonical text for from_chars, which accepts neither a '+' nor blanks.
  std::string text;
  text.reserve(S.size() + 4);
  if (p.negative) text += '-';
  if (p.intDigits.empty()) text += '0'; else text += p.intDigits;
  if (!p.fracDigits.empty()) { text += '.'; text += p.fracDigits; }
  if (!p.expDigits.empty()) {
    text += p.expNegative ? "e-" : "e";
    text += p.expDigits;
  }
  const char* first = text.data();
  const char* last = first + text.size();
  float v = 0;
  auto r = std::from_chars(first, last, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    int64_t lead = 0;
    if (LeadingExponent(p, lead) && lead >= 0) return false;  // too large
    // Too small for a normal float: take the subnormal or zero it rounds to.
    double d = 0;
    auto rd = std::from_chars(first, last, d, std::chars_format::general);
    if (rd.ec == std::errc()) v = static_cast<float>(d);
    else v = p.negative ? -0.0f : 0.0f;
  } else if (r.ec != std::errc() || r.ptr != last) {
    return false;
  }
  if (!std::isfinite(v)) return false;
  Value = v;
  return true;
}

float PDFStrToFloat(std::string_view S) {
  float v = 0;
  return PDFTryStrToFloat(S, v) ? v : 0.0f;
}

int32_t PDFStrToInt(std::string_view S) {
  size_t i = 0;
  bool negative = false;
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) negative = S[i++] == '-';
  int64_t v = 0;
  bool any = false;
  for (; i < S.size() && IsDigit(static_cast<unsigned char>(S[i])); ++i) {
    any = true;
    if (v <= int64_t(1) << 32) v = v * 10 + (S[i] - '0');
  }
  if (!any) return 0;
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

AnsiString PDFFloatToStr(double Value) {
  if (!std::isfinite(Value) || Value == 0) return "0";
  // 15 significant digits, correctly rounded: d.dddddddddddddde[+-]x
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::scientific, 14);
  std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
  bool negative = sci[0] == '-';
  if (negative) sci.remove_prefix(1);
  size_t ePos = sci.find('e');
  std::string digits;
  digits += sci[0];
  digits += sci.substr(2, ePos - 2);
  int exp = 0;
  std::string_view expText = sci.substr(ePos + 1);
  bool expNeg = expText[0] == '-';
  std::from_chars(expText.data() + 1, expText.data() + expText.size(), exp);
  if (expNeg) exp = -exp;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  AnsiString out;
  if (negative) out += '-';
  if (exp >= 15 || exp < -5) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'E';
    char eb[16];
    auto er = std::to_chars(eb, eb + sizeof eb, exp);
    out.append(eb, er.ptr);
  } else if (exp >= 0) {
    size_t intLen = static_cast<size_t>(exp) + 1;
    if (digits.size() <= intLen) {
      out += digits;
      out.append(intLen - digits.size(), '0');
    } else {
      out.append(digits, 0, intLen);
      out += '.';
      out.append(digits, intLen);
    }
  } else {
    out += "0.";
    out.append(static_cast<size_t>(-exp - 1), '0');
    out += digits;
  }
  return out;
}

AnsiString PDFFloatToStrF(double Value, int Decimals) {
  if (!std::isfinite(Value)) Value = 0;
  if (Decimals < 0) Decimals = 0;
  if (Decimals > 20) Decimals = 20;
  char buf[400];  // the largest double in fixed form has 309 integer digits
  auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, Decimals);
  return FiniteOrZero(buf, r.ptr);
}

AnsiString PDFFloatToShortStr(float Value) {
  if (!std::isfinite(Value)) return "0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, Value);
  return FiniteOrZero(buf, r.ptr);
}

AnsiString IntToStr10(int64_t N) {
  uint64_t mag = N < 0 ? uint64_t(0) - static_cast<uint64_t>(N) : static_cast<uint64_t>(N);
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, mag);
  size_t len = static_cast<size_t>(r.ptr - buf);
  AnsiString out;
  if (N < 0) out += '-';
  if (len < 10) out.append(10 - len, '0');
  out.append(buf, len);
  return out;
}

void IntToBytesBE(uint32_t N, unsigned char (&Bytes)[4]) {
  Bytes[0] = static_cast<unsigned char>(N >> 24);
  Bytes[1] = static_cast<unsigned char>(N >> 16);
  Bytes[2] = static_cast<unsigned char>(N >> 8);
  Bytes[3] = static_cast<unsigned char>(N);
}

}  // namespace vx
