// ToUnicode CMaps (code ranges to Unicode) and the /W widths of CID fonts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/FontEncodings.h"

namespace vx {

class TPDFArray;

// Codes StartCode..EndCode map to ResultPrefix followed by the unit ResultCode + (code - StartCode)
// (16-bit arithmetic). ResultPrefix holds the leading units of a destination of several UTF-16
// units (a ligature, a surrogate pair); it is empty for the usual one-unit destination.
struct TPDFCMapEntry {
  uint16_t StartCode = 0;
  uint16_t EndCode = 0;
  uint16_t ResultCode = 0;
  std::u16string ResultPrefix;
};
// Ascending StartCode; entries with equal StartCode in the order they were read.
using TPDFCMap = std::vector<TPDFCMapEntry>;

struct TCID {
  int32_t ID = 0;
  int32_t Width = 0;
};
using TCIDs = std::vector<TCID>;

// Parses the codespacerange, bfrange and bfchar sections of a ToUnicode CMap. FourDigits is set
// when the CMap uses 4-digit hex codes and is otherwise left as it was. With OneByte, the entries
// of one-byte (2-digit) sources go there, for a code space that mixes code lengths.
TPDFCMap ParseToUnicodeCMap(std::string_view Text, bool& FourDigits, TPDFCMap* OneByte = nullptr);
// The text of Code by Entry (which must cover it): the prefix and the computed unit.
std::u16string CMapEntryText(const TPDFCMapEntry& Entry, uint16_t Code);
// The one-byte-per-unit display text of the codes 0..255 ('' where no range covers a code).
TFontCharsetDisplay ApplyCMapToDisplay(const TPDFCMap& CMap);
// Expands a /W array into (CID, width) pairs; CIDs outside 0..65535 are dropped.
TCIDs DecodeCIDWidths(TPDFArray* W);

}  // namespace vx
