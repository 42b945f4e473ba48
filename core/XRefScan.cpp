#include "core/XRefScan.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "core/uGlobals.h"

namespace vx {

void TXRefEntryList::AllocateXRefEntries(int64_t count) {
  if (count <= 0) return;
  const size_t need = entries_.size() + static_cast<size_t>(count);
  if (need <= entries_.capacity()) return;
  // Never less than the usual step, so that many small subsections do not each reallocate.
  const size_t n = entries_.capacity();
  entries_.reserve(std::max(need, n + (n <= 10000 ? 1000 : (n + 5) / 10)));
}

void TXRefEntryList::RecordXRefObject(int32_t objNum, int32_t objPos, int32_t objGenNum, char type) {
  if (type != 'n' && type != 'c') return;
  if (entries_.size() == entries_.capacity()) {
    size_t n = entries_.size();
    AllocateXRefEntries(n <= 10000 ? 1000 : static_cast<int64_t>((n + 5) / 10));
  }
  TXRefEntry e;
  e.ObjectNumber = objNum;
  if (type == 'n') {
    e.ObjPos = objPos;
    e.ObjectGenerationNumber = objGenNum;
  } else {
    e.Compact = true;
    e.ObjStrNum = objPos;
    e.ObjStrIndex = objGenNum;
  }
  entries_.push_back(e);
}

namespace xref {

size_t FindFirst(std::string_view text, std::string_view what, size_t from) {
  if (from >= text.size() || what.empty()) return std::string_view::npos;
  const void* p = memmem(text.data() + from, text.size() - from, what.data(), what.size());
  return p ? static_cast<size_t>(static_cast<const char*>(p) - text.data()) : std::string_view::npos;
}

size_t FindLast(std::string_view text, std::string_view what, size_t last) {
  if (what.empty() || what.size() > text.size()) return std::string_view::npos;
  size_t end = std::min(last, text.size() - what.size()) + 1;  // candidate starts lie below end
  const char first = what.front();
  while (end > 0) {
    const void* p = memrchr(text.data(), first, end);
    if (!p) break;
    size_t at = static_cast<size_t>(static_cast<const char*>(p) - text.data());
    if (std::memcmp(text.data() + at, what.data(), what.size()) == 0) return at;
    end = at;
  }
  return std::string_view::npos;
}

namespace {

constexpr int64_t kMaxInt32 = std::numeric_limits<int32_t>::max();

// A decimal integer in the 32-bit range: leading blanks, an optional sign, digits, nothing else.
bool ParseInt32(std::string_view s, int64_t& value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return false;
    v = v * 10 + (s[i] - '0');
    if (v > kMaxInt32 + 1) return false;
  }
  if (negative) v = -v;
  if (v > kMaxInt32 || v < -kMaxInt32 - 1) return false;
  value = v;
  return true;
}

size_t SkipWhite(std::string_view s, size_t i) {
  while (i < s.size() && IsPDFWhiteSpace(s[i])) ++i;
  return i;
}

size_t TokenEnd(std::string_view s, size_t i) {
  while (i < s.size() && !IsPDFWhiteSpace(s[i])) ++i;
  return i;
}

}  // namespace

bool ParseSubsectionHeader(std::string_view window, size_t& used, int64_t& first, int64_t& count) {
  if (window.find("trailer") != std::string_view::npos) return false;
  size_t i = SkipWhite(window, 0);
  size_t t1 = i;
  i = TokenEnd(window, i);
  std::string_view tok1 = window.substr(t1, i - t1);
  // White space up to, not past, the end of the line.
  while (i < window.size() && IsPDFWhiteSpace(window[i]) && window[i] != '\n') {
    if (window[i] == '\r' && i + 1 < window.size() && window[i + 1] == '\n') break;
    ++i;
  }
  size_t t2 = i;
  i = TokenEnd(window, i);
  std::string_view tok2 = window.substr(t2, i - t2);
  // White space through the end of the line.
  while (i < window.size() && IsPDFWhiteSpace(window[i])) {
    if (window[i++] == '\n') break;
  }
  int64_t f = 0, c = 0;
  if (!ParseInt32(tok1, f) || !ParseInt32(tok2, c) || f < 0 || c <= 0) return false;
  used = i;
  first = f;
  count = c;
  return true;
}

size_t ParseSubsectionEntries(std::string_view entries, int64_t first, int64_t count,
                              TXRefEntryList& list) {
  size_t p = 0;
  for (int64_t n = 0; n < count; ++n) {
    int64_t num = first + n;
    if (num > kMaxInt32 || p + 18 > entries.size()) break;
    std::string_view e = entries.substr(p, 18);
    int64_t offset = 0, gen = 0;
    if (!ParseInt32(e.substr(0, 10), offset) || e[10] != ' ' || !ParseInt32(e.substr(11, 5), gen) ||
        e[16] != ' ')
      break;
    list.RecordXRefObject(static_cast<int32_t>(num), static_cast<int32_t>(offset),
                          static_cast<int32_t>(gen), e[17]);
    p = SkipWhite(entries, p + 18);
  }
  return p;
}

void ParseStreamRows(std::string_view rows, const int32_t (&w)[3], const TXRefSubsections& index,
                     int64_t sourceSize, TXRefEntryList& list) {
  int64_t width[3];
  for (int k = 0; k < 3; ++k) width[k] = w[k] > 0 ? w[k] : 0;
  const int64_t rowWidth = width[0] + width[1] + width[2];
  // Rows of no bytes would all say "in use at offset 0", which locates nothing.
  if (rowWidth == 0) return;
  // Values of more than 8 bytes cannot be held: every row is invalid, yet takes its bytes.
  const bool readable = width[0] <= 8 && width[1] <= 8 && width[2] <= 8;
  int64_t budget = static_cast<int64_t>(rows.size()) / rowWidth;
  const auto* data = reinterpret_cast<const unsigned char*>(rows.data());
  size_t cursor = 0;
  auto field = [&](int64_t fieldWidth) -> uint64_t {
    uint64_t v = 0;
    for (int64_t k = 0; k < fieldWidth; ++k) v = (v << 8) | data[cursor + static_cast<size_t>(k)];
    cursor += static_cast<size_t>(fieldWidth);
    return v;
  };
  const uint64_t maxNumber = static_cast<uint64_t>(kMaxInt32);
  for (const auto& [start, n] : index) {
    if (budget <= 0) return;
    if (n <= 0) continue;
    const int64_t take = n < budget ? n : budget;
    budget -= take;
    // Numbers start + row must stay in 0..2^31-1; a subsection that leaves it is passed over.
    const int64_t last = start >= 0 && start <= kMaxInt32 ? std::min<int64_t>(take, kMaxInt32 - start + 1) : 0;
    if (!readable || last == 0) {
      cursor += static_cast<size_t>(take * rowWidth);
      continue;
    }
    list.AllocateXRefEntries(last);
    for (int64_t k = 0; k < take; ++k) {
      if (k >= last) {
        cursor += static_cast<size_t>((take - k) * rowWidth);
        break;
      }
      const uint64_t type = width[0] == 0 ? 1 : field(width[0]);
      const uint64_t f2 = field(width[1]);
      const uint64_t f3 = field(width[2]);
      const auto num = static_cast<int32_t>(start + k);
      if (type == 1 && f2 < static_cast<uint64_t>(sourceSize) && f2 <= maxNumber && f3 <= maxNumber)
        list.RecordXRefObject(num, static_cast<int32_t>(f2), static_cast<int32_t>(f3), 'n');
      else if (type == 2 && f2 <= maxNumber && f3 <= maxNumber)
        list.RecordXRefObject(num, static_cast<int32_t>(f2), static_cast<int32_t>(f3), 'c');
    }
  }
}

namespace {

// The digits that end just before End (exclusive), going backwards: their start and value;
// false when the run is too long or too large for a 32-bit number.
bool DigitsBefore(std::string_view text, size_t end, size_t& start, int64_t& value) {
  start = end;
  while (start > 0 && IsDigit(text[start - 1])) --start;
  value = 0;
  if (end - start > 10) return false;
  for (size_t k = start; k < end; ++k) value = value * 10 + (text[k] - '0');
  return value <= kMaxInt32;
}

}  // namespace

size_t ScanForObjects(std::string_view text, int64_t base, TXRefEntryList& list) {
  constexpr std::string_view kObj = " obj", kEndObj = "endobj", kTrailer = "trailer";
  const size_t npos = std::string_view::npos;
  const size_t lastEndObj = FindLast(text, kEndObj);
  size_t previousEnd = 0;  // the text after the previous " obj" starts here
  size_t lastObj = npos;
  const size_t firstEntry = list.Entries().size();
  std::vector<std::pair<int32_t, int32_t>> oversized;  // number and offset
  for (size_t at = FindFirst(text, kObj, 0); at != npos; at = FindFirst(text, kObj, at + kObj.size())) {
    lastObj = at;
    bool endObjFollows = lastEndObj != npos && lastEndObj >= previousEnd;
    previousEnd = at + kObj.size();
    size_t i = at;
    while (i > 0 && IsPDFWhiteSpace(text[i - 1])) --i;
    size_t genStart = 0, numStart = 0;
    int64_t gen = 0, num = 0;
    // A generation beyond 32 bits (of at most 20 digits) reads as 2^31 - 1, as references do.
    bool genTooLarge = false;
    if (!DigitsBefore(text, i, genStart, gen)) {
      if (genStart == i || i - genStart > 20) continue;
      genTooLarge = true;
      gen = kMaxInt32;
    }
    i = genStart;
    while (i > 0 && IsPDFWhiteSpace(text[i - 1])) --i;
    if (!DigitsBefore(text, i, numStart, num)) continue;
    if (num <= 0 || !endObjFollows) continue;
    int64_t offset = base + static_cast<int64_t>(numStart);
    if (offset > kMaxInt32) continue;
    if (genTooLarge)
      oversized.emplace_back(static_cast<int32_t>(num), static_cast<int32_t>(offset));
    else
      list.RecordXRefObject(static_cast<int32_t>(num), static_cast<int32_t>(offset),
                            static_cast<int32_t>(gen), 'n');
  }
  // Such headers count only for numbers that no other header gives (they are more often bytes
  // inside a stream than objects).
  if (!oversized.empty()) {
    std::unordered_set<int32_t> found;
    for (size_t k = firstEntry; k < list.Entries().size(); ++k) found.insert(list.Entries()[k].ObjectNumber);
    for (const auto& [num, offset] : oversized)
      if (!found.count(num)) list.RecordXRefObject(num, offset, static_cast<int32_t>(kMaxInt32), 'n');
  }

  // The trailer after the last object; the first one of the file when that one lacks Root or
  // when nothing follows the last object.
  size_t from = 0;
  if (lastObj != npos) {
    size_t e = FindFirst(text, kEndObj, lastObj);
    from = e != npos ? e + kEndObj.size() : lastObj + kObj.size();
  }
  size_t t = FindFirst(text, kTrailer, from);
  if (t != npos) {
    size_t body = t + kTrailer.size();
    if (FindFirst(text, "<<", body) == npos || FindFirst(text, ">>", body) == npos) return npos;
    if (FindFirst(text, "Root", body) != npos) return body;
  }
  size_t firstTrailer = FindFirst(text, kTrailer, 0);
  return firstTrailer == npos ? npos : firstTrailer + kTrailer.size();
}

}  // namespace xref
}  // namespace vx
