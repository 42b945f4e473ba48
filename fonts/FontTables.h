// Constant font tables: the Latin and Symbol character sets with their codes, the widths of the
// standard 14 fonts, their name patterns and installed substitutes, and the standard glyph orders.
#pragma once

#include <cstdint>

namespace vx {

// The 229 Latin glyph names in ascending byte order, with each encoding's code (-1 for none).
extern const char* const LatinGlyphNames[229];
extern const int32_t StandardEncodingCodes[229];
extern const int32_t MacRomanEncodingCodes[229];
extern const int32_t WinAnsiEncodingCodes[229];
extern const int32_t PDFDocEncodingCodes[229];
// Row r: standard font r + 1 (Courier ... Times-BoldItalic); column i: LatinGlyphNames[i].
extern const int32_t LatinWidths[12][229];

// The 165 names of MacExpertEncoding in ascending byte order, with their codes.
extern const char* const MacExpertGlyphNames[165];
extern const int32_t MacExpertEncodingCodes[165];

// The 189 glyphs of the Symbol font: names in ascending byte order, built-in codes, widths.
extern const char* const SymbolGlyphNames[189];
extern const int32_t SymbolEncodingCodes[189];
extern const int32_t SymbolWidths[189];

// Glyph name per code ('' where unused).
extern const char* const StandardEncodingNames[256];
extern const char* const ZapfDingbatsEncodingNames[256];

// The standard Macintosh glyph order of TrueType post tables.
extern const char* const MacintoshGlyphNames[258];
// The standard strings of CFF, by SID.
extern const char* const CFFStandardStrings[391];

struct TStandardFontMetrics {
  int32_t BBox[4];
  int32_t Ascent;
  int32_t Descent;
};

// Indexed by standard font number 1..14; entry 0 is unused.
extern const char* const StandardFontPatterns[15];
extern const char* const StandardFontSubstitutes[15];
extern const TStandardFontMetrics StandardFontMetrics[15];

}  // namespace vx
