// The object parser: PDF object syntax in a byte string to objects of the parsing document.
//
// Positions are 1-based indexes into Data. The parser works on the bytes in place; only names,
// numbers and strings are copied, into the objects that hold them.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/uPDFParser.h"

namespace vx {

namespace {

// Above this many entries a dictionary under construction looks its keys up through a hash
// index, so that a huge dictionary is not built in quadratic time.
constexpr size_t kIndexedDictionary = 16;

inline unsigned char At(std::string_view d, int64_t pos) { return static_cast<unsigned char>(d[static_cast<size_t>(pos - 1)]); }

// The keyword Word at Pos followed by white space, a delimiter or the end of the data.
bool KeywordAt(std::string_view d, int64_t len, int64_t pos, std::string_view word) {
  int64_t n = static_cast<int64_t>(word.size());
  if (pos + n - 1 > len || d.substr(static_cast<size_t>(pos - 1), word.size()) != word) return false;
  return pos + n > len || IsWhiteOrDelimiter(At(d, pos + n));
}

}  // namespace

TPDFObject* TPDFDocument::ParseObject(std::string_view Data) {
  FLastState = TLumarexStatus::lxOK;
  if (Data.empty()) return nullptr;
  int64_t offset = 1;
  return ParseObject(Data, static_cast<int64_t>(Data.size()), offset);
}

TPDFObject* TPDFDocument::ParseObject(std::string_view Data, int64_t DataLength, int64_t& Offset) {
  if (DataLength > static_cast<int64_t>(Data.size())) DataLength = static_cast<int64_t>(Data.size());
  if (Offset < 1) Offset = 1;
  FParseAborted = false;
  FParseHoles = false;
  const size_t first = FObjects.size();
  TPDFObject* result = ParseAt(Data, DataLength, Offset, 0);
  if (FParseHoles)
    FObjects.erase(std::remove(FObjects.begin() + static_cast<std::ptrdiff_t>(first), FObjects.end(), nullptr),
                   FObjects.end());
  return result;
}

std::pair<size_t, size_t> TPDFDocument::ReleaseParsed(std::pair<size_t, size_t> Old, std::pair<size_t, size_t> New) {
  // Right before the new entry (a key repeated at once): the slots go, and the new ones move
  // down, at the cost of what was just parsed.
  if (Old.second == New.first) {
    FObjects.erase(FObjects.begin() + static_cast<std::ptrdiff_t>(Old.first),
                   FObjects.begin() + static_cast<std::ptrdiff_t>(Old.second));
    return {Old.first, New.second - (Old.second - Old.first)};
  }
  // Elsewhere the slots stay empty until the parse ends, so that no position moves.
  for (size_t i = Old.first; i < Old.second; ++i) FObjects[i].reset();
  FParseHoles = true;
  return New;
}

TPDFObject* TPDFDocument::ParseAt(std::string_view Data, int64_t DataLength, int64_t& Offset, int Depth) {
  SkipWhiteAndComments(Offset, DataLength + 1, Data.data());
  if (Offset > DataLength) return nullptr;
  const unsigned char c = At(Data, Offset);
  switch (c) {
    case '<':
      if (Offset + 1 <= DataLength && At(Data, Offset + 1) == '<')
        return ParseDictionary(Data, DataLength, Offset, Depth);
      {
        // Hexadecimal string: up to the first '>' or the end of the data.
        int64_t p = Offset + 1;
        while (p <= DataLength && At(Data, p) != '>') ++p;
        std::string_view hex = Data.substr(static_cast<size_t>(Offset), static_cast<size_t>(p - Offset - 1));
        AnsiString bytes;
        try {
          bytes = ASCIIHexDecode(hex);
        } catch (const EConvertError&) {
          return nullptr;  // not a hexadecimal string: unknown text, Offset stays on the '<'
        }
        Offset = p > DataLength ? DataLength + 1 : p + 1;
        return CreateObjectString(std::move(bytes));
      }
    case '[':
      return ParseArray(Data, DataLength, Offset, Depth);
    case '/': {
      int64_t e = Offset + 1;
      while (e <= DataLength && !IsWhiteOrDelimiter(At(Data, e))) ++e;
      std::string_view raw = Data.substr(static_cast<size_t>(Offset), static_cast<size_t>(e - Offset - 1));
      Offset = e;
      return CreateObjectName(raw.find('#') == std::string_view::npos ? AnsiString(raw) : DecodePDFName(raw));
    }
    case '(': {
      int64_t depth = 1;
      int64_t p = Offset + 1;
      bool escaped = false;
      for (; p <= DataLength; ++p) {
        const unsigned char b = At(Data, p);
        if (b == '\\') {
          escaped = true;
          ++p;  // the byte after a backslash never counts
        } else if (b == '(') {
          ++depth;
        } else if (b == ')' && --depth == 0) {
          break;
        }
      }
      if (p > DataLength) return nullptr;  // not closed: Offset stays on the '('
      std::string_view body = Data.substr(static_cast<size_t>(Offset), static_cast<size_t>(p - Offset - 1));
      Offset = p + 1;
      return CreateObjectString(escaped ? UnescapePDFString(body) : AnsiString(body));
    }
    case 't':
      if (KeywordAt(Data, DataLength, Offset, "true")) {
        Offset += 4;
        return CreateObjectBoolean(true);
      }
      return nullptr;
    case 'f':
      if (KeywordAt(Data, DataLength, Offset, "false")) {
        Offset += 5;
        return CreateObjectBoolean(false);
      }
      return nullptr;
    case 'n':
      if (KeywordAt(Data, DataLength, Offset, "null")) {
        Offset += 4;
        return CreateObjectNull();
      }
      return nullptr;
    default:
      if (c == '-' || c == '+' || c == '.' || IsDigit(c)) return ParseNumberOrReference(Data, DataLength, Offset);
      return nullptr;
  }
}

TPDFDictionary* TPDFDocument::ParseDictionary(std::string_view Data, int64_t DataLength, int64_t& Offset,
                                              int Depth) {
  if (Depth >= kMaxParseDepth) {
    FParseAborted = true;  // every enclosing container ends here
    return nullptr;
  }
  TPDFDictionary* dict = CreateObjectDictionary();
  Offset += 2;
  std::unordered_map<std::string_view, size_t> index;
  auto& entries = dict->Entries;
  // The registry slots [first, last) each entry's key and value (with all they hold) took.
  std::vector<std::pair<size_t, size_t>> spans;
  while (!FParseAborted) {
    const size_t keyAt = FObjects.size();
    TPDFObject* key = ParseAt(Data, DataLength, Offset, Depth + 1);
    if (!IsName(key)) break;
    TPDFObject* value = ParseAt(Data, DataLength, Offset, Depth + 1);
    if (!value) break;
    std::pair<size_t, size_t> span{keyAt, FObjects.size()};
    // A repeated key keeps the first position and takes the new key object and value; the
    // earlier ones are freed.
    std::string_view name = key->FStrValue;
    size_t at = entries.size();
    if (entries.size() < kIndexedDictionary) {
      int32_t i = dict->FindIndexByKeyName(name);
      if (i >= 0) at = static_cast<size_t>(i);
    } else {
      if (index.empty())
        for (size_t i = 0; i < entries.size(); ++i) index.emplace(entries[i].Key->FStrValue, i);
      auto it = index.find(name);
      if (it == index.end()) {
        index.emplace(name, entries.size());
      } else {
        at = it->second;
        auto node = index.extract(it);  // its key views the name about to be freed
        node.key() = name;
        index.insert(std::move(node));
      }
    }
    if (at == entries.size()) {
      entries.push_back({key, value});
      spans.push_back(span);
    } else {
      entries[at] = {key, value};
      span = ReleaseParsed(spans[at], span);
      spans[at] = span;
    }
  }
  if (Offset + 1 <= DataLength && At(Data, Offset) == '>' && At(Data, Offset + 1) == '>') Offset += 2;
  return dict;
}

TPDFArray* TPDFDocument::ParseArray(std::string_view Data, int64_t DataLength, int64_t& Offset, int Depth) {
  if (Depth >= kMaxParseDepth) {
    FParseAborted = true;
    return nullptr;
  }
  TPDFArray* arr = CreateObjectArray();
  ++Offset;
  while (!FParseAborted) {
    TPDFObject* item = ParseAt(Data, DataLength, Offset, Depth + 1);
    if (!item) break;
    arr->Append(item);
  }
  if (Offset <= DataLength && At(Data, Offset) == ']') ++Offset;
  return arr;
}

// "12" is a number, "12 0 R" a reference; "12 0R" and "12 0 x" are the number 12.
TPDFObject* TPDFDocument::ParseNumberOrReference(std::string_view Data, int64_t DataLength, int64_t& Offset) {
  const int64_t start = Offset;
  int64_t p = Offset + 1;
  while (p <= DataLength && IsNumChar(At(Data, p))) ++p;
  std::string_view first = Data.substr(static_cast<size_t>(start - 1), static_cast<size_t>(p - start));
  Offset = p;
  SkipWhiteAndComments(Offset, DataLength + 1, Data.data());
  if (Offset != p && Offset <= DataLength && IsNumChar(At(Data, Offset))) {
    const int64_t second = Offset;
    int64_t q = second;
    while (q <= DataLength && IsNumChar(At(Data, q))) ++q;
    if (q <= DataLength) {
      // One byte past the second token, then white space, then the R.
      Offset = q + 1;
      SkipWhiteAndComments(Offset, DataLength + 1, Data.data());
      if (Offset <= DataLength && At(Data, Offset) == 'R') {
        ++Offset;
        std::string_view gen = Data.substr(static_cast<size_t>(second - 1), static_cast<size_t>(q - second));
        return CreateObjectReference(PDFStrToInt(first), PDFStrToInt(gen));
      }
    }
    Offset = second;
  }
  return CreateObjectNumeric(PDFStrToFloat(first));
}

}  // namespace vx
