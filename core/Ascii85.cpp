// The two ASCII stream filters: ASCII85Decode and ASCIIHexDecode.
#include <algorithm>
#include <array>

#include "core/uGlobals.h"

namespace vx {
namespace {

// Bytes that take part in ASCII85 data: '!'..'u', 'z' (five '!') and '~'.
inline bool IsA85Significant(unsigned char c) { return (c >= '!' && c <= 'u') || c == 'z' || c == '~'; }

inline int HexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// 0..15 for a hexadecimal digit of either case, -1 otherwise.
inline int HexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c |= 0x20;
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

AnsiString ASCII85Decode(std::string_view Data, size_t MaxOutput) {
  // The significant text must end with "~>"; find where that terminator starts.
  size_t end = Data.size();
  auto prevSignificant = [&](size_t from) -> size_t {  // index of the significant byte before `from`
    while (from > 0) {
      --from;
      if (IsA85Significant(static_cast<unsigned char>(Data[from]))) return from;
    }
    return std::string_view::npos;
  };
  size_t gt = prevSignificant(end);
  if (gt == std::string_view::npos || Data[gt] != '>') return {};
  size_t tilde = prevSignificant(gt);
  if (tilde == std::string_view::npos || Data[tilde] != '~') return {};

  AnsiString out;
  out.reserve(std::min(tilde / 5 * 4 + 4, MaxOutput));
  uint32_t value = 0;
  int count = 0;
  auto addChar = [&](unsigned char c) {
    value = value * 85u + static_cast<uint32_t>(c - 33);  // modulo 2^32
    if (++count == 5) {
      unsigned char b[4];
      IntToBytesBE(value, b);
      out.append(reinterpret_cast<const char*>(b), 4);
      value = 0;
      count = 0;
    }
  };
  bool full = false;  // output reached MaxOutput while data was left
  for (size_t i = 0; i < tilde; ++i) {
    unsigned char c = static_cast<unsigned char>(Data[i]);
    if (out.size() >= MaxOutput && IsA85Significant(c)) {
      full = true;
      break;
    }
    if (c == 'z') {
      for (int k = 0; k < 5; ++k) addChar('!');
    } else if (IsA85Significant(c)) {
      addChar(c);
    }
  }
  if (count >= 2 && !full) {
    int r = count;
    while (count != 0) addChar('u');
    out.resize(out.size() - 4 + static_cast<size_t>(r - 1));
  }
  if (full || out.size() > MaxOutput) {
    out.resize(std::min(out.size(), MaxOutput));
    ReportDecodeLimit("ASCII85Decode", MaxOutput);
  }
  return out;
}

AnsiString ASCIIHexDecode(std::string_view Data) {
  std::string digits;
  digits.reserve(Data.size());
  for (char ch : Data) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) digits += ch;
  }
  if (digits.size() % 2 != 0) digits += '0';
  AnsiString out;
  out.resize(digits.size() / 2);
  for (size_t i = 0; i < digits.size(); i += 2) {
    char hi = digits[i], lo = digits[i + 1];
    if (hi > 'F' || lo > 'F')
      throw EConvertError("'" + digits.substr(i, 2) + "' is not a valid hexadecimal number");
    out[i / 2] = static_cast<char>(HexValue(hi) * 16 + HexValue(lo));
  }
  return out;
}

AnsiString DecodeASCIIHexStream(std::string_view Data) {
  // Digits 0..15, white space 16, anything else 17; one table look-up a byte.
  static const auto kClass = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
      const int v = HexDigit(static_cast<unsigned char>(c));
      t[size_t(c)] = uint8_t(v >= 0 ? v : IsPDFWhiteSpace(static_cast<unsigned char>(c)) ? 16 : 17);
    }
    return t;
  }();
  AnsiString out(Data.size() / 2 + 1, '\0');
  char* dst = out.data();
  int high = -1;  // a first digit waiting for its second
  for (const char ch : Data) {
    const uint8_t v = kClass[static_cast<unsigned char>(ch)];
    if (v == 16) continue;
    if (v == 17) {
      if (ch != '>') ShowError("ASCIIHexDecode: a byte that is not a hexadecimal digit ends the data");
      break;
    }
    if (high < 0) {
      high = v;
    } else {
      *dst++ = static_cast<char>(high * 16 + v);
      high = -1;
    }
  }
  if (high >= 0) *dst++ = static_cast<char>(high * 16);
  out.resize(size_t(dst - out.data()));
  return out;
}

}  // namespace vx
