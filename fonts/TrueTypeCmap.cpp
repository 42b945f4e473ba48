// TrueType cmap subtables (formats 0, 4 and 6), expanded into code and glyph arrays.
#include <algorithm>

#include "fonts/uFontType2.h"

namespace vx {

namespace {

// Most codes one subtable expands to (overlapping segments could otherwise repeat codes), and
// all subtables of a font together.
constexpr size_t kMaxCodes = 65536;
constexpr size_t kMaxFontCodes = 8 * kMaxCodes;

uint16_t UShortAt(std::string_view D, size_t Pos) {
  if (Pos + 2 > D.size()) return 0;
  return static_cast<uint16_t>(static_cast<unsigned char>(D[Pos]) << 8 | static_cast<unsigned char>(D[Pos + 1]));
}

void ReadFormat4(TFontReader& R, std::string_view Sub, TFontTrueTypeEncodingRecord& Rec) {
  const uint16_t length = R.ReadUShort();
  Rec.language = R.ReadUShort();
  const size_t segCount = R.ReadUShort() / 2;
  // The four arrays must lie inside the data; a count they cannot hold rejects the subtable.
  if (14 + 2 + 8 * segCount > Sub.size()) return;
  const size_t endPos = 14, startPos = 16 + 2 * segCount, deltaPos = startPos + 2 * segCount,
               rangePos = deltaPos + 2 * segCount, glyphPos = rangePos + 2 * segCount;
  // The glyph-index array fills the rest of the subtable, as far as the data goes.
  const size_t limit = std::min<size_t>(Sub.size(), std::max<size_t>(length, glyphPos));
  const size_t glyphCount = limit > glyphPos ? (limit - glyphPos) / 2 : 0;
  for (size_t i = 0; i < segCount && Rec.Codes.size() < kMaxCodes; ++i) {
    const uint16_t end = UShortAt(Sub, endPos + 2 * i), start = UShortAt(Sub, startPos + 2 * i);
    const uint16_t delta = UShortAt(Sub, deltaPos + 2 * i), range = UShortAt(Sub, rangePos + 2 * i);
    if (end == 0xFFFF || end < start) continue;
    for (uint32_t c = start; c <= end && Rec.Codes.size() < kMaxCodes; ++c) {
      uint16_t g = 0;
      if (range == 0) {
        g = static_cast<uint16_t>(c + delta);
      } else {
        // idRangeOffset counts from its own slot: j indexes the glyph array.
        const int64_t j = int64_t(range / 2) + int64_t(i) - int64_t(segCount) + int64_t(c - start);
        if (j >= 0 && size_t(j) < glyphCount) {
          const uint16_t v = UShortAt(Sub, glyphPos + 2 * size_t(j));
          if (v > 0) g = static_cast<uint16_t>(v + delta);
        }
      }
      Rec.Codes.push_back(static_cast<uint16_t>(c));
      Rec.GlyfID.push_back(g);
    }
  }
}

}  // namespace

void TFontTrueTypeParser::Readcmap(std::string_view Table) {
  TFontReader r(Table);
  FcmapTable.version = r.ReadUShort();
  FcmapTable.numTables = r.ReadUShort();
  const size_t n = std::min<size_t>(FcmapTable.numTables, static_cast<size_t>(r.Remaining() / 8));
  FcmapTable.encodingRecords.resize(n);
  for (TFontTrueTypeEncodingRecord& rec : FcmapTable.encodingRecords) {
    rec.platformID = r.ReadUShort();
    rec.encodingID = r.ReadUShort();
    rec.offset = r.ReadULong();
  }
  size_t codes = 0;
  for (TFontTrueTypeEncodingRecord& rec : FcmapTable.encodingRecords) {
    if (rec.offset >= Table.size() || codes + kMaxCodes > kMaxFontCodes) continue;
    const std::string_view sub = Table.substr(rec.offset);
    TFontReader s(sub);
    rec.format = s.ReadUShort();
    switch (rec.format) {
      case 0: {
        s.Skip(2);
        rec.language = s.ReadUShort();
        rec.Codes.resize(256);
        rec.GlyfID.resize(256);
        for (int c = 0; c < 256; ++c) {
          rec.Codes[c] = static_cast<uint16_t>(c);
          rec.GlyfID[c] = s.ReadByte();
        }
        break;
      }
      case 4:
        ReadFormat4(s, sub, rec);
        break;
      case 6: {
        s.Skip(2);
        rec.language = s.ReadUShort();
        const uint16_t first = s.ReadUShort();
        const size_t count = std::min<size_t>(s.ReadUShort(), static_cast<size_t>(s.Remaining() / 2));
        rec.Codes.resize(count);
        rec.GlyfID.resize(count);
        for (size_t k = 0; k < count; ++k) {
          rec.Codes[k] = static_cast<uint16_t>(first + k);
          rec.GlyfID[k] = s.ReadUShort();
        }
        break;
      }
      default:
        break;
    }
    codes += rec.Codes.size();
  }
}

}  // namespace vx
