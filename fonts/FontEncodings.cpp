// Encodings: glyph names per code, /Differences, WinAnsi extraction text, standard widths.
#include "fonts/FontEncodings.h"

#include <algorithm>

#include "core/Numbers.h"
#include "core/PDFObjects.h"
#include "fonts/FontTables.h"

namespace vx {

namespace {

// Turns byte codes into glyph names, and glyph names into WinAnsi text and widths. GetCharsetNames
// builds the names of an encoding, a /Differences array overwrites some of them, and
// MapGlyphNamesToWinAnsi and GetStandardWidths read the result. Lookups by name are binary
// searches, so the glyph name tables must stay in ascending byte order. The index found also
// selects the entry in the parallel code and width tables, so a change of order must be made in
// all of them.
template <size_t N>
int FindSorted(const char* const (&Table)[N], std::string_view Name) {
  auto it = std::lower_bound(std::begin(Table), std::end(Table), Name,
                             [](const char* a, std::string_view b) { return std::string_view(a) < b; });
  return it != std::end(Table) && Name == *it ? static_cast<int>(it - std::begin(Table)) : -1;
}

// Names and Codes run in parallel, and a glyph whose code lies outside 0..255 is left out. Set
// records the filled codes so that GetCharsetNames can name the others.
template <size_t N>
void FillFromCodes(const char* const (&Names)[N], const int32_t (&Codes)[N], TFontCharsetNames& Out,
                   std::array<bool, 256>& Set) {
  for (size_t i = 0; i < N; ++i) {
    const int32_t c = Codes[i];
    if (c >= 0 && c <= 255) {
      Out[static_cast<size_t>(c)] = Names[i];
      Set[static_cast<size_t>(c)] = true;
    }
  }
}

// Null sends GetCharsetNames on to the encodings that have their own glyph tables, and then to the
// error report.
const int32_t* LatinCodes(int Kind) {
  switch (Kind) {
    case ekStandardEncoding: return StandardEncodingCodes;
    case ekMacRomanEncoding: return MacRomanEncodingCodes;
    case ekWinAnsiEncoding: return WinAnsiEncodingCodes;
    case ekPDFDocEncoding: return PDFDocEncodingCodes;
    default: return nullptr;
  }
}

// The WinAnsi code of a glyph name, -1 when none. Glyph names that WinAnsi holds at a proper code
// take that code, not one of the fill codes the encoding's rules add (bullet is 149, not 127).
int WinAnsiCode(std::string_view Name) {
  const int i = FindLatinGlyph(Name);
  if (i >= 0 && WinAnsiEncodingCodes[i] >= 0) return WinAnsiEncodingCodes[i];
  // The name .notdef yields code 0, so its display text is a single NUL byte and not an empty
  // string.
  if (Name == ".notdef") return 0;
  return -1;
}

// Applies Differences to Names, reporting the first name whose code falls outside 0..255.
void ApplyDifferences(TPDFArray* Differences, TFontCharsetNames& Names) {
  if (!Differences) return;
  int64_t code = 0;
  bool reported = false;
  for (int32_t i = 0; i < Differences->ItemCount(); ++i) {
    TPDFObject* item = Differences->GetArrayItem(i);
    if (!item) continue;
    if (item->DataType() == TPDFDataType::dtNumeric) {
      code = RoundToInt(item->NumValue());
    } else if (item->DataType() == TPDFDataType::dtName) {
      if (code >= 0 && code <= 255) {
        Names[static_cast<size_t>(code)] = item->StrValue();
        // A number sets the code and each name moves it on by one: [65 /A /B 97 /a] names 65, 66
        // and 97. Past 255 the code stands still at 256, and names are dropped until another
        // number brings it back into range.
        ++code;
      } else if (!reported) {
        // One report per array: the text holds the whole array.
        reported = true;
        ShowError("ApplyDifferencesArray: Offset Out of limit: " + PDFFloatToStr(static_cast<double>(code)) +
                  "\rObject: " + Differences->AsAnsiString() +
                  "\rItem count: " + PDFFloatToStr(Differences->ItemCount()));
      }
    }
  }
}

}  // namespace

int FindLatinGlyph(std::string_view Name) { return FindSorted(LatinGlyphNames, Name); }
int FindSymbolGlyph(std::string_view Name) { return FindSorted(SymbolGlyphNames, Name); }

TFontCharsetNames GetCharsetNames(int Kind) {
  TFontCharsetNames names;
  std::array<bool, 256> set{};
  if (const int32_t* codes = LatinCodes(Kind)) {
    for (size_t i = 0; i < 229; ++i) {
      const int32_t c = codes[i];
      if (c >= 0 && c <= 255) {
        names[static_cast<size_t>(c)] = LatinGlyphNames[i];
        set[static_cast<size_t>(c)] = true;
      }
    }
  } else if (Kind == ekMacExpertEncoding) {
    FillFromCodes(MacExpertGlyphNames, MacExpertEncodingCodes, names, set);
  } else if (Kind == ekSymbolEncoding) {
    FillFromCodes(SymbolGlyphNames, SymbolEncodingCodes, names, set);
  } else {
    ShowError("GetCharsetNames error: Unknown Vector encoding.");
  }
  // Codes the table left unset get a name here, so callers need not handle gaps.
  for (size_t c = 0; c < 256; ++c) {
    if (set[c]) continue;
    if (Kind == ekWinAnsiEncoding)
      names[c] = c < 33 ? ".notdef" : c == 160 ? "space" : c == 173 ? "hyphen" : "bullet";
    else if (Kind == ekMacRomanEncoding)
      names[c] = c == 202 ? "space" : ".notdef";
    else
      names[c] = ".notdef";
  }
  return names;
}

void ApplyDifferencesArray(TPDFArray* Differences, TFontCharsetNames& Names) {
  ApplyDifferences(Differences, Names);
}

TFontCharsetDisplay MapGlyphNamesToWinAnsi(const TFontCharsetNames& Names) {
  TFontCharsetDisplay display;
  for (size_t c = 0; c < 256; ++c) {
    const AnsiString& name = Names[c];
    const int w = WinAnsiCode(name);
    // Without a WinAnsi code, the four ligature names serve as their own text, so an element can
    // hold two or three bytes. Names that match nothing leave it empty.
    if (w >= 0)
      display[c] = AnsiString(1, static_cast<char>(w));
    else if (name == "fi" || name == "fl" || name == "ff" || name == "ffi")
      display[c] = name;
    else if (name == "minus")
      display[c] = AnsiString(1, '-');
  }
  return display;
}

void ApplyDifferencesToDisplay(TPDFArray* Differences, TFontCharsetDisplay& Display) {
  TFontCharsetNames names;
  // The names start out empty, so those filled afterwards are the ones the array itself sets.
  // Other codes keep their text, such as that taken from a ToUnicode CMap.
  ApplyDifferences(Differences, names);
  for (size_t c = 0; c < 256; ++c) {
    if (names[c].empty()) continue;
    const int w = WinAnsiCode(names[c]);
    if (w >= 0) Display[c] = AnsiString(1, static_cast<char>(w));
  }
}

TFontCharsetWidths GetStandardWidths(int StandardFont, const TFontCharsetNames& Names) {
  TFontCharsetWidths widths;
  // Names not found keep this value, and so does every code of a font outside 1..13. LoadFont
  // therefore asks the rasterizer for the widths of font 14.
  widths.fill(750.0f);
  if (StandardFont >= 1 && StandardFont <= 12) {
    // Fonts count from 1 and rows from 0, so font 5 reads row 4; the glyph's index is the column.
    const int32_t* row = LatinWidths[StandardFont - 1];
    for (size_t c = 0; c < 256; ++c) {
      const int i = FindLatinGlyph(Names[c]);
      if (i >= 0) widths[c] = static_cast<float>(row[i]);
    }
  } else if (StandardFont == 13) {
    for (size_t c = 0; c < 256; ++c) {
      const int i = FindSymbolGlyph(Names[c]);
      if (i >= 0) widths[c] = static_cast<float>(SymbolWidths[i]);
    }
  }
  return widths;
}

}  // namespace vx
