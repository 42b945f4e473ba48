// 1-based byte-string positions, as the PDF parsers count them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// Copy(S, Index, Count): Count bytes from the 1-based Index. Index below 1 reads from 1;
// a range past the end is cut at the end; a negative count or an index past the end gives "".
inline std::string Copy(std::string_view s, int64_t index, int64_t count) {
  if (index < 1) index = 1;
  if (count <= 0 || index > static_cast<int64_t>(s.size())) return {};
  size_t start = static_cast<size_t>(index - 1);
  size_t n = static_cast<size_t>(count);
  if (n > s.size() - start) n = s.size() - start;
  return std::string(s.substr(start, n));
}

// Pos(Sub, S): 1-based position of the first Sub in S at or after Offset, 0 when absent.
inline int64_t Pos(std::string_view sub, std::string_view s, int64_t offset = 1) {
  if (offset < 1) offset = 1;
  if (sub.empty() || offset > static_cast<int64_t>(s.size())) return 0;
  size_t p = s.find(sub, static_cast<size_t>(offset - 1));
  return p == std::string_view::npos ? 0 : static_cast<int64_t>(p) + 1;
}

// The byte at a 1-based position; 0 outside the string.
inline unsigned char CharAt(std::string_view s, int64_t index) {
  if (index < 1 || index > static_cast<int64_t>(s.size())) return 0;
  return static_cast<unsigned char>(s[static_cast<size_t>(index - 1)]);
}

}  // namespace vx
