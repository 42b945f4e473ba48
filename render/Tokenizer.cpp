#include <array>
#include <utility>

#include "render/uTokenizer.h"

namespace vx {

namespace {

enum : uint8_t { kWhite = 1, kEndsRegular = 2 };

// kWhite: NUL, TAB, LF, FF, CR, space. kEndsRegular: white space and ( / < [ ] %. A comment
// glued to an operator ("re%note") ends it, so the operator is not lost.
constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> t{};
  for (unsigned char c : {0, 9, 10, 12, 13, 32}) t[c] = kWhite | kEndsRegular;
  for (unsigned char c : {'(', '/', '<', '[', ']', '%'}) t[c] = kEndsRegular;
  return t;
}
constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

inline uint8_t ClassOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }

}  // namespace

TTokenizer::TTokenizer(std::string_view Data) : FData(Data), FDataLength(static_cast<int64_t>(Data.size())) {
  AnsiStringStackTake(FStack, StackCapacity);
}

TTokenizer::TTokenizer(AnsiString&& Data) : FOwned(std::move(Data)) {
  FData = FOwned;
  FDataLength = static_cast<int64_t>(FData.size());
  AnsiStringStackTake(FStack, StackCapacity);
}

TTokenizer::~TTokenizer() { AnsiStringStackGiveBack(FStack); }

std::string_view TTokenizer::NextToken() {
  const char* data = FData.data();
  const size_t n = static_cast<size_t>(FDataLength);
  size_t i = FTokenPos > 0 ? static_cast<size_t>(FTokenPos - 1) : 0;
  for (;;) {
    while (i < n && (ClassOf(data[i]) & kWhite)) ++i;
    if (i >= n) {
      FTokenPos = FDataLength + 1;
      FLastToken = {};
      return FLastToken;
    }
    if (data[i] != '%') break;
    while (i < n && data[i] != '\r' && data[i] != '\n') ++i;
  }

  const size_t start = i;
  switch (data[i]) {
    case '(': {
      int depth = 1;
      ++i;
      while (i < n) {
        char c = data[i++];
        if (c == '\\') {
          if (i < n) ++i;
        } else if (c == '(') {
          ++depth;
        } else if (c == ')' && --depth == 0) {
          break;
        }
      }
      break;
    }
    case '<': {
      // A hex string or a dictionary; brackets inside the dictionary's literal strings do not count.
      int64_t depth = 1;
      ++i;
      while (i < n) {
        char c = data[i++];
        if (c == '<') {
          ++depth;
        } else if (c == '>') {
          if (--depth == 0) break;
        } else if (c == '(') {
          for (int64_t nesting = 1; i < n && nesting > 0;) {
            c = data[i++];
            if (c == '\\') {
              if (i < n) ++i;
            } else if (c == '(') {
              ++nesting;
            } else if (c == ')') {
              --nesting;
            }
          }
        }
      }
      break;
    }
    case '[':
    case ']':
    case '\'':
      ++i;
      break;
    default:
      ++i;
      while (i < n && !(ClassOf(data[i]) & kEndsRegular)) ++i;
      break;
  }
  FTokenPos = static_cast<int64_t>(i) + 1;
  FLastToken = FData.substr(start, i - start);
  return FLastToken;
}

bool TTokenizer::FindInlineImageData(int64_t& Start, int64_t& Length, int64_t ExpectedLength) {
  const char* data = FData.data();
  const int64_t n = FDataLength;
  // 0-based index of the byte after "ID". One end-of-line (CR, LF or CR LF) or other white-space
  // byte separates the keyword from the data; data bytes after it are never skipped.
  int64_t begin = FTokenPos - 1;
  if (begin < 0) begin = 0;
  int64_t dataStart = begin;
  if (dataStart < n && (ClassOf(data[dataStart]) & kWhite)) {
    if (data[dataStart] == '\r' && dataStart + 1 < n && data[dataStart + 1] == '\n') ++dataStart;
    ++dataStart;
  }
  auto endsAt = [&](int64_t p) { return p + 2 >= n || IsWhite(static_cast<unsigned char>(data[p + 2])); };
  if (ExpectedLength >= 0 && ExpectedLength <= n - dataStart) {
    int64_t p = dataStart + ExpectedLength;
    while (p < n && IsWhite(static_cast<unsigned char>(data[p]))) ++p;
    if (p + 1 < n && data[p] == 'E' && data[p + 1] == 'I' && endsAt(p)) {
      Start = dataStart + 1;
      Length = ExpectedLength;
      FTokenPos = p + 1;
      return true;
    }
  }
  // "EI" preceded and followed by white space (the end of the data counts as white after it), or
  // preceded by a data byte and followed by a space and then white space or the end, or by
  // nothing but white space (the last bytes of a glyph procedure or form).
  auto onlyWhiteFrom = [&](int64_t p) {
    while (p < n && IsWhite(static_cast<unsigned char>(data[p]))) ++p;
    return p >= n;
  };
  for (size_t at = FData.find("EI", static_cast<size_t>(begin + 1)); at != std::string_view::npos;
       at = FData.find("EI", at + 1)) {
    const int64_t p = static_cast<int64_t>(at);
    const bool whiteBefore = IsWhite(static_cast<unsigned char>(data[p - 1]));
    bool found;
    if (whiteBefore) {
      found = endsAt(p);
    } else {
      found = onlyWhiteFrom(p + 2) ||
              (data[p + 2] == ' ' && (p + 3 >= n || IsWhite(static_cast<unsigned char>(data[p + 3]))));
    }
    if (!found) continue;
    if (p < dataStart) dataStart = p;
    Start = dataStart + 1;
    Length = p - dataStart;
    FTokenPos = p + 1;
    return true;
  }
  FTokenPos = n + 1;
  return false;
}

AnsiString JoinContentParts(std::span<const std::string_view> Parts) {
  size_t total = 0;
  for (std::string_view p : Parts) total += p.size() + 1;
  AnsiString out;
  out.reserve(total);
  for (std::string_view p : Parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += '\n';
    out += p;
  }
  return out;
}

}  // namespace vx
