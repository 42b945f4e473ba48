// CFF programs: header, INDEXes, Top and Private DICTs, charsets, encodings, FDSelect, and the
// OpenType wrapper.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "core/PDFObjects.h"
#include "fonts/CFFData.h"
#include "fonts/FontTables.h"
#include "fonts/uFontType1.h"

namespace vx {

namespace {

enum : int {
  opCharset = 15,
  opEncoding = 16,
  opCharStrings = 17,
  opPrivate = 18,
  opSubrs = 19,
  opFontMatrix = 1207,
  opROS = 1230,
  opFDArray = 1236,
  opFDSelect = 1237,
};

// The offset of the local subroutines of a font dictionary's Private DICT; -1 when it has none
// or when its size and offset do not fit the data.
int64_t PrivateSubrsOffset(std::string_view Data, const TCFFDict& Font) {
  const size_t size = Data.size();
  const int64_t privSize = CFFDictOffset(Font, opPrivate, size, 0);
  const int64_t privOffset = CFFDictOffset(Font, opPrivate, size, 1);
  if (privSize <= 0 || privOffset < 0 || uint64_t(privOffset + privSize) > size) return -1;
  const TCFFDict priv = ParseCFFDict(Data.substr(size_t(privOffset), size_t(privSize)));
  const int64_t subrs = CFFDictOffset(priv, opSubrs, size - size_t(privOffset));
  return subrs < 0 ? -1 : privOffset + subrs;
}

// A FontMatrix operand list into M: six values, or one that scales both axes. False when empty.
bool ReadFontMatrix(const std::vector<double>& V, double (&M)[6]) {
  if (V.empty()) return false;
  if (V.size() >= 6) std::copy(V.begin(), V.begin() + 6, M);
  else M[0] = M[3] = V[0], M[1] = M[2] = M[4] = M[5] = 0;
  return true;
}

// The predefined Expert encoding as runs of codes with consecutive string ids: first code, first
// SID, count.
struct TExpertRun {
  uint8_t Code;
  uint16_t SID;
  uint8_t Count;
};
constexpr TExpertRun kExpertEncoding[] = {
    {32, 1, 1},     {33, 229, 2},   {36, 231, 8},   {44, 13, 3},    {47, 99, 1},    {48, 239, 10},  {58, 27, 2},
    {60, 249, 4},   {65, 253, 5},   {73, 258, 1},   {76, 259, 4},   {82, 263, 3},   {86, 266, 1},   {87, 109, 2},
    {89, 267, 3},   {93, 270, 34},  {161, 304, 3},  {166, 307, 5},  {172, 312, 1},  {175, 313, 1},  {178, 314, 2},
    {182, 316, 3},  {188, 158, 1},  {189, 155, 1},  {190, 163, 1},  {191, 319, 7},  {200, 326, 1},  {201, 150, 1},
    {202, 164, 1},  {203, 169, 1},  {204, 327, 52},
};

}  // namespace

std::string_view TFontType1CFFParser::GetGlobalSubr(int Index) const {
  return Index >= 0 && size_t(Index) < FGSubrs.size() ? FGSubrs[Index] : std::string_view();
}

bool TFontType1CFFParser::LoadFromPDFStream(TPDFStream& Stream) {
  try {
    return LoadFromString(Stream.Unfilter());
  } catch (const std::exception&) {
    return false;
  }
}

bool TFontType1CFFParser::LoadFromString(std::string Data) {
  auto owned = std::make_shared<const std::string>(std::move(Data));
  const std::string_view view = *owned;
  return LoadFromView(view, std::move(owned));
}

bool TFontType1CFFParser::LoadFromView(std::string_view Data, std::shared_ptr<const void> Keep) {
  FKeep = std::move(Keep);
  FData = Data;
  ClearFontChars();
  FSubrs.clear(), FGSubrs.clear(), FCIDSubrs.clear(), FCIDSelect.clear();
  FIsCIDFont = false;
  FMatrix = IdentityMatrix;
  bool ok = false;
  try {
    ok = FData.compare(0, 4, "OTTO") == 0 ? LoadOpenTypeCFF() : LoadCFFFont(FData);
  } catch (const ECFFError&) {
    ok = false;
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok || FChars.empty()) {
    ClearFontChars();
    return false;
  }
  return true;
}

bool TFontType1CFFParser::LoadOpenTypeCFF() {
  TCFFReader R(FData);
  R.SeekTo(4);
  const uint16_t numTables = R.Card16();
  R.SeekTo(12);
  for (uint16_t t = 0; t < numTables; ++t) {
    const std::string_view tag = R.Bytes(4);
    R.Offset(4);  // checksum
    const uint32_t offset = R.Offset(4), length = R.Offset(4);
    if (tag != "CFF ") continue;
    if (offset > FData.size()) {
      ShowError("Font table cannot be located: CFF ");
      return false;
    }
    if (length == 0 || length > FData.size() - offset) {
      ShowError("Font table cannot be loaded: CFF ");
      return false;
    }
    return LoadCFFFont(FData.substr(offset, length));
  }
  return false;
}

bool TFontType1CFFParser::LoadCFFFont(std::string_view Cff) {
  TCFFReader R(Cff);
  const size_t size = Cff.size();
  R.Need(4);
  R.Card8(), R.Card8();
  const uint8_t hdrSize = R.Card8();
  R.Card8();
  if (hdrSize > 4) R.SeekTo(hdrSize);
  R.ReadIndex();  // names
  const std::vector<std::string_view> topDicts = R.ReadIndex();
  const std::vector<std::string_view> strings = R.ReadIndex();
  FGSubrs = R.ReadIndex();

  auto SIDString = [&](uint32_t SID) -> std::string_view {
    if (SID < 391) return CFFStandardStrings[SID];
    if (SID - 391 < strings.size()) return strings[SID - 391];
    return {};
  };

  // A font file holds one font: the first Top DICT.
  if (!topDicts.empty()) {
    const TCFFDict top = ParseCFFDict(topDicts[0]);
    FIsCIDFont = top.count(opROS) > 0;
    double topMatrix[6] = {0.001, 0, 0, 0.001, 0, 0};
    bool topMatrixGiven = false;
    if (auto m = top.find(opFontMatrix); m != top.end()) {
      topMatrixGiven = ReadFontMatrix(m->second, topMatrix);
      SetFontMatrix(topMatrix);
    }
    std::vector<std::string_view> charStrings;
    if (const int64_t cs = CFFDictOffset(top, opCharStrings, size); cs >= 0) {
      R.SeekTo(size_t(cs));
      charStrings = R.ReadIndex();
    }
    const size_t n = charStrings.size();
    if (n > 0) {
      ClearFontChars();
      ReserveFontChars(n);
      const int64_t charset = top.count(opCharset) ? CFFDictOffset(top, opCharset, size) : 0;
      if (charset > 2) {
        std::vector<uint32_t> sids(n, 0);
        R.SeekTo(size_t(charset));
        const uint8_t format = R.Card8();
        if (format == 0) {
          for (size_t g = 1; g < n; ++g) sids[g] = R.Card16();
        } else if (format == 1 || format == 2) {
          for (size_t g = 1; g < n;) {
            const uint32_t first = R.Card16();
            const uint32_t nLeft = format == 1 ? R.Card8() : R.Card16();
            for (uint32_t k = 0; k <= nLeft && g < n; ++k) sids[g++] = first + k;
          }
        }
        for (size_t g = 0; g < n; ++g) {
          if (FIsCIDFont) AddFontChar(std::to_string(sids[g]), charStrings[g]);
          else AddFontChar(SIDString(sids[g]), charStrings[g]);
        }
      } else if (charset >= 0) {
        for (size_t g = charset == 0 ? 0 : 1; g < n; ++g)
          AddFontChar(g < 391 ? CFFStandardStrings[g] : std::string_view(), charStrings[g]);
      }

      const int64_t encoding = top.count(opEncoding) ? CFFDictOffset(top, opEncoding, size) : 0;
      if (encoding > 1) {
        for (auto& name : FEncoding) name = ".notdef";
        R.SeekTo(size_t(encoding));
        const uint8_t format = R.Card8() & 0x7F;
        auto Assign = [&](size_t Glyph, uint32_t Code) {
          if (Glyph < FChars.size() && Code <= 255) FEncoding[Code] = FChars[Glyph].CharName;
        };
        if (format == 1) {
          const uint8_t nRanges = R.Card8();
          size_t g = 1;
          for (uint8_t r = 0; r < nRanges; ++r) {
            const uint32_t first = R.Card8(), nLeft = R.Card8();
            for (uint32_t k = 0; k <= nLeft; ++k) Assign(g++, first + k);
          }
        } else {
          const uint8_t nCodes = R.Card8();
          for (size_t g = 1; g <= nCodes; ++g) Assign(g, R.Card8());
        }
      } else if (encoding == 1) {
        for (auto& name : FEncoding) name = ".notdef";
        for (const TExpertRun& run : kExpertEncoding)
          for (int k = 0; k < run.Count; ++k) FEncoding[run.Code + k] = SIDString(run.SID + k);
      } else if (encoding == 0) {
        for (int c = 0; c < 256; ++c) {
          const char* name = StandardEncodingNames[c];
          FEncoding[c] = name && *name ? name : ".notdef";
        }
      }
    }

    if (FIsCIDFont) {
      if (const int64_t fds = CFFDictOffset(top, opFDSelect, size); fds >= 0) {
        FCIDSelect.assign(FChars.size(), 0);
        R.SeekTo(size_t(fds));
        const uint8_t format = R.Card8();
        if (format == 0) {
          for (auto& fd : FCIDSelect) fd = R.Card8();
        } else if (format == 3) {
          const uint16_t nRanges = R.Card16();
          uint32_t first = R.Card16(), covered = 0;  // ranges ascend: each glyph is set once
          for (uint16_t r = 0; r < nRanges; ++r) {
            const uint8_t fd = R.Card8();
            const uint32_t next = R.Card16();
            for (uint32_t g = std::max(first, covered); g < next && g < FCIDSelect.size(); ++g) FCIDSelect[g] = fd;
            covered = std::max(covered, next);
            first = next;
          }
        }
      }
      if (const int64_t fda = CFFDictOffset(top, opFDArray, size); fda >= 0) {
        R.SeekTo(size_t(fda));
        const std::vector<std::string_view> fonts = R.ReadIndex();
        // Font dictionaries that share subroutines share one list; all lists together hold no
        // more entries than the data has bytes.
        std::map<int64_t, std::shared_ptr<const TSubrList>> lists;
        size_t entries = 0;
        auto none = std::make_shared<const TSubrList>();
        FCIDSubrs.assign(fonts.size(), none);
        // The glyphs are scaled by the matrix of the font dictionary of glyph 0, applied before
        // the Top DICT's (an identity when the Top DICT gives none).
        const size_t matrixFD = FCIDSelect.empty() ? 0 : FCIDSelect[0];
        for (size_t i = 0; i < fonts.size(); ++i) {
          const TCFFDict fd = ParseCFFDict(fonts[i]);
          if (auto m = fd.find(opFontMatrix); i == matrixFD && m != fd.end()) {
            double f[6], t[6] = {1, 0, 0, 1, 0, 0};
            if (ReadFontMatrix(m->second, f)) {
              if (topMatrixGiven) std::copy(topMatrix, topMatrix + 6, t);
              SetFontMatrix({f[0] * t[0] + f[1] * t[2], f[0] * t[1] + f[1] * t[3], f[2] * t[0] + f[3] * t[2],
                             f[2] * t[1] + f[3] * t[3], f[4] * t[0] + f[5] * t[2] + t[4],
                             f[4] * t[1] + f[5] * t[3] + t[5]});
            }
          }
          const int64_t at = PrivateSubrsOffset(Cff, fd);
          if (at < 0) continue;
          auto& list = lists[at];
          if (!list && entries < size) {
            R.SeekTo(size_t(at));
            list = std::make_shared<const TSubrList>(R.ReadIndex());
            entries += list->size() + 1;
          }
          if (list) FCIDSubrs[i] = list;
        }
      }
    }
    if (const int64_t at = PrivateSubrsOffset(Cff, top); at >= 0) {
      R.SeekTo(size_t(at));
      FSubrs = R.ReadIndex();
    }
  }
  return true;
}

}  // namespace vx
