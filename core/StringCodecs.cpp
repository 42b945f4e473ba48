// Literal-string and name escapes, PDF text strings, inline-image abbreviations.
#include <array>
#include <utility>

#include "core/CodePage.h"
#include "core/uGlobals.h"

namespace vx {
namespace {

inline bool IsOctal(unsigned char c) { return c >= '0' && c <= '7'; }

inline int HexDigitValue(unsigned char c) {
  if (c <= '9') return c - '0';
  if (c >= 'a') return c - 'a' + 10;
  return c - 'A' + 10;
}

inline bool NeedsNameEscape(unsigned char c) {
  if (c < 33 || c > 126) return true;
  switch (c) {
    case '/': case '(': case ')': case '#': case '%': case '[': case ']': case '{': case '}':
    case '<': case '>':
      return true;
    default:
      return false;
  }
}

}  // namespace

AnsiString UnescapePDFString(std::string_view S) {
  AnsiString out;
  out.reserve(S.size());
  const size_t n = S.size();
  size_t i = 0;
  while (i < n) {
    char c = S[i++];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i >= n) break;  // a trailing backslash is dropped
    unsigned char e = static_cast<unsigned char>(S[i]);
    switch (e) {
      case 'n': out += '\n'; ++i; break;
      case 'r': out += '\r'; ++i; break;
      case 't': out += '\t'; ++i; break;
      case 'b': out += '\b'; ++i; break;
      case 'f': out += '\f'; ++i; break;
      case '(': case ')': case '\\': out += static_cast<char>(e); ++i; break;
      case '\n': ++i; break;
      case '\r':
        ++i;
        if (i < n && S[i] == '\n') ++i;
        break;
      default:
        if (IsOctal(e)) {
          unsigned value = 0;
          for (int k = 0; k < 3 && i < n && IsOctal(static_cast<unsigned char>(S[i])); ++k, ++i)
            value = value * 8 + static_cast<unsigned>(S[i] - '0');
          out += static_cast<char>(value & 0xFF);
        }
        // Any other byte: the backslash goes, the byte is read as ordinary text.
        break;
    }
  }
  return out;
}

AnsiString EscapePDFString(std::string_view S) {
  AnsiString out;
  out.reserve(S.size() + S.size() / 8);
  for (char c : S) {
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '(': out += "\\("; break;
      case ')': out += "\\)"; break;
      case '\\': out += "\\\\"; break;
      default: out += c; break;
    }
  }
  return out;
}

AnsiString EncodePDFName(std::string_view S) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  AnsiString out;
  out.reserve(S.size());
  for (char ch : S) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (NeedsNameEscape(c)) {
      out += '#';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

AnsiString DecodePDFName(std::string_view S) {
  AnsiString out;
  out.reserve(S.size());
  const size_t n = S.size();
  for (size_t i = 0; i < n;) {
    if (S[i] != '#') {
      out += S[i++];
      continue;
    }
    if (i + 2 < n && IsHexDigit(static_cast<unsigned char>(S[i + 1])) &&
        IsHexDigit(static_cast<unsigned char>(S[i + 2]))) {
      out += static_cast<char>(HexDigitValue(static_cast<unsigned char>(S[i + 1])) * 16 +
                               HexDigitValue(static_cast<unsigned char>(S[i + 2])));
    }
    i += 3;  // a malformed escape drops the '#' and up to two bytes after it
  }
  return out;
}

std::u16string PDFTextStringToUnicode(std::string_view S) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(S[i]); };
  if (S.size() >= 2 && ((byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0xFF && byte(1) == 0xFE))) {
    const bool bigEndian = byte(0) == 0xFE;
    std::u16string out;
    out.reserve((S.size() - 2) / 2);
    for (size_t i = 2; i + 1 < S.size(); i += 2) {
      unsigned hi = bigEndian ? byte(i) : byte(i + 1);
      unsigned lo = bigEndian ? byte(i + 1) : byte(i);
      out += static_cast<char16_t>(hi << 8 | lo);
    }
    return out;
  }
  return AnsiToUtf16(S);
}

AnsiString ExpandInlineImageName(std::string_view Name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kNames{{
      {"G", "DeviceGray"},
      {"RGB", "DeviceRGB"},
      {"CMYK", "DeviceCMYK"},
      {"I", "Indexed"},
      {"AHx", "ASCIIHexDecode"},
      {"A85", "ASCII85Decode"},
      {"LZW", "LZWDecode"},
      {"Fl", "FlateDecode"},
      {"RL", "RunLengthDecode"},
      {"CCF", "CCITTFaxDecode"},
      {"JPEGDecode", "DCTDecode"},
      {"DCT", "DCTDecode"},
  }};
  const bool slash = !Name.empty() && Name[0] == '/';
  std::string_view bare = slash ? Name.substr(1) : Name;
  for (const auto& [abbr, full] : kNames)
    if (bare == abbr) return slash ? "/" + AnsiString(full) : AnsiString(full);
  return AnsiString(Name);
}

}  // namespace vx
