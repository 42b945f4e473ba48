// Locating the bytes of a stream inside the text of its indirect object.
#include <algorithm>

#include "core/AnsiStr.h"
#include "core/uPDFParser.h"

namespace vx {

namespace {

// The alert quotes at most this much of the object's text.
constexpr size_t kQuotedText = 200;

// Count bytes from the 1-based Index, cut at the end of S; empty outside S.
std::string_view Window(std::string_view s, int64_t index, int64_t count) {
  if (index < 1 || count <= 0 || index > static_cast<int64_t>(s.size())) return {};
  return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

// 1-based index of "stream" inside the window [From, To] of S; 0 when absent.
int64_t StreamKeywordIn(std::string_view s, int64_t from, int64_t to) {
  if (to < from) return 0;
  size_t p = Window(s, from, to - from + 1).find("stream");
  return p == std::string_view::npos ? 0 : from + static_cast<int64_t>(p);
}

// 1-based index of the first Keyword at or after the 0-based From of S that is followed by
// white space, a delimiter or the end of S, and (with WhiteBefore) comes after white space;
// 0 when there is none.
int64_t KeywordPos(std::string_view s, std::string_view keyword, size_t from = 0, bool whiteBefore = false) {
  for (size_t p = s.find(keyword, from); p != std::string_view::npos; p = s.find(keyword, p + 1)) {
    const size_t after = p + keyword.size();
    if (whiteBefore && (p == 0 || !IsWhite(static_cast<unsigned char>(s[p - 1])))) continue;
    if (after == s.size() || IsWhiteOrDelimiter(static_cast<unsigned char>(s[after]))) return static_cast<int64_t>(p) + 1;
  }
  return 0;
}

}  // namespace

bool CheckStreamData(TPDFDictionary* Dict, std::string_view Data, int64_t& Start, int64_t& Len) {
  Start = 0;
  Len = 0;
  const int64_t size = static_cast<int64_t>(Data.size());
  const int64_t ps = Pos("stream", Data);
  if (ps == 0) return false;
  int64_t pe = LastPos("endstream", Data, -1);
  if (pe <= 5) return false;

  const int64_t L = Dict ? Dict->FindValueByKeyNameInt("Length", true, -1) : -1;
  if (L >= 0) {
    Len = L;
    Start = pe - L;  // the bytes are taken to end right before the last "endstream"
    if (std::abs(Start - ps) > 10 && Window(Data, ps + 3 + L, 20).find("endstream") != std::string_view::npos) {
      // The length counts from the first "stream".
      Start = ps;
      pe = ps + L + 7;
    }
    // The keyword before the data: just before Start, within 10 bytes from Start, or within
    // the 15 bytes that end one byte before Start. Each candidate is tried in that order until
    // one is followed by the data and "endstream" (so that a "stream" inside the data itself
    // does not hide the real keyword).
    int64_t candidates[3] = {0, 0, 0};
    if (Start - 6 > 0 && Window(Data, Start - 6, 6) == "stream") candidates[0] = Start - 6;
    if (int64_t at = Start >= 1 ? StreamKeywordIn(Data, Start, Start + 9) : 0; at > 0 && pe > at + 1)
      candidates[1] = at;
    if (int64_t at = StreamKeywordIn(Data, std::max<int64_t>(1, Start - 16), Start - 2); at > 0 && pe > at + 1)
      candidates[2] = at;
    for (int64_t k : candidates) {
      if (k <= 0) continue;
      int64_t first = k + 6;
      if (CharAt(Data, first) == '\r' && CharAt(Data, first + 1) == '\n')
        first += 2;
      else if (IsEOL(CharAt(Data, first)))
        first += 1;
      int64_t q = first + Len;
      while (q <= size && IsWhite(CharAt(Data, q))) ++q;
      if (Window(Data, q, 9) == "endstream") {
        Start = first;
        return true;
      }
    }
  }

  if (ErrorShown()) {
    std::string msg = "CheckStreamData alert: Invalid stream/endstream Offset detected for object: ";
    msg.append(Data.substr(0, kQuotedText));
    ShowError(std::string_view(msg));
  }

  // The first "endstream" keyword ends the data: "endstream." or "(endstream " inside the data is
  // no keyword. Without one the data runs to the object's "endobj".
  const int64_t first = Pos("endstream", Data);
  pe = KeywordPos(Data, "endstream", 0, true);
  if (pe == 0) pe = KeywordPos(Data, "endobj", static_cast<size_t>(ps) + 5, true);
  if (pe == 0 || pe == first) {
    pe = first;
    Start = 6 + LastPos("stream", Data, pe);
  } else {
    Start = ps + 6;  // past the data's own "endstream.": the data follows the first keyword
  }
  while (Start < size && IsWhite(CharAt(Data, Start))) ++Start;
  Len = pe - Start;
  if (pe > Start) return true;
  Start = 0;
  Len = 0;
  return false;
}

}  // namespace vx
