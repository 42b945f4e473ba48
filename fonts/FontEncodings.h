// Glyph names of the encodings, /Differences, extraction text from glyph names, standard widths.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/uGlobals.h"

namespace vx {

class TPDFArray;

// Per byte code: glyph names, extraction texts, widths in glyph units (1/1000 of the text size).
using TFontCharsetNames = std::array<AnsiString, 256>;
using TFontCharsetDisplay = std::array<AnsiString, 256>;
using TFontCharsetWidths = std::array<float, 256>;

// Encoding kinds.
enum : uint16_t {
  ekStandardEncoding = 0,
  ekMacRomanEncoding = 1,
  ekWinAnsiEncoding = 2,
  ekPDFDocEncoding = 3,
  ekMacExpertEncoding = 4,
  ekSymbolEncoding = 5,
};

// The 256 glyph names of an encoding kind; an unknown kind is reported and names ".notdef".
TFontCharsetNames GetCharsetNames(int Kind);
// Applies a /Differences array; codes outside 0..255 are reported and their names dropped.
void ApplyDifferencesArray(TPDFArray* Differences, TFontCharsetNames& Names);
// The extraction text of each code: the WinAnsi byte of its glyph name ('' when none).
TFontCharsetDisplay MapGlyphNamesToWinAnsi(const TFontCharsetNames& Names);
// Sets the extraction text of the codes that a /Differences array names with WinAnsi names.
void ApplyDifferencesToDisplay(TPDFArray* Differences, TFontCharsetDisplay& Display);
// The Unicode text a glyph name stands for: listed names, uniXXXX and uXXXX[XX] forms, the
// components of ligature names joined by '_', suffixes after '.' dropped; '' when any part has no
// value. Ligature characters come out as their letters.
std::u16string GlyphNameText(std::string_view Name);
// Replaces the Latin ligature characters U+FB00..U+FB06 by their letters.
void ExpandLigatures(std::u16string& Text);
// Widths of standard font StandardFont (1..14) for the names; 750 where unknown.
TFontCharsetWidths GetStandardWidths(int StandardFont, const TFontCharsetNames& Names);

// Index of Name in LatinGlyphNames / SymbolGlyphNames, -1 when absent.
int FindLatinGlyph(std::string_view Name);
int FindSymbolGlyph(std::string_view Name);

}  // namespace vx
