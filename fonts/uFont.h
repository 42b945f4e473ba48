// The font cache of a document, the PDF fonts it holds, and the glyph renderer base class.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/uAnsiStringStack.h"
#include "core/uGlobals.h"
#include "core/uPDFMatrix.h"
#include "fonts/CodeIndex.h"
#include "fonts/FontCMap.h"
#include "fonts/FontEncodings.h"

namespace vx {

class TPDFDocument;
class TPDFObject;
class TPDFDictionary;
class TShapeCanvas;
class TGlyphMaskCache;
struct TGraphicsConfiguration;

// The glyph handed to a renderer.
struct TFontCharInfo {
  bool HasCID = false;     // CID carries the byte code of a simple font drawn by code
  bool Composite = false;  // CompositeID carries the glyph index
  int32_t CID = 0;  // the byte code of a simple font's glyph
  int32_t CompositeID = 0;
  AnsiString Name;  // glyph name, or the decimal glyph index; the shape-cache key
};

// Draws glyphs into the current path of a canvas.
class TFontRasterizer {
 public:
  explicit TFontRasterizer(AnsiString FontName) : FFontName(std::move(FontName)) {}
  virtual ~TFontRasterizer() = default;
  TFontRasterizer(const TFontRasterizer&) = delete;
  TFontRasterizer& operator=(const TFontRasterizer&) = delete;

  // Adds the glyph whose origin is (RX, RY) in glyph space, through Mat, to Canvas's path.
  virtual void Render(TShapeCanvas& Canvas, float RX, float RY, const TPDFMatrix& Mat,
                      const TFontCharInfo& FontChar) = 0;

  // A substitute drawn for a simple font: the glyph of each code in Codes is stretched
  // horizontally to that code's width (glyph units).
  void StretchTo(const TFontCharsetWidths& Widths, const std::bitset<256>& Codes) {
    FStretchWidths = Widths;
    FStretchCodes = Codes;
  }
  bool Stretches() const { return FStretchCodes.any(); }

  AnsiString FFontName;
  int32_t FRenderingMode = 0;

 protected:
  // The horizontal scale of the glyph of Code, whose own advance is Advance; 1 when unstretched.
  float StretchOf(int32_t Code, float Advance) const {
    if (Code < 0 || Code > 255 || !FStretchCodes[size_t(Code)] || !(Advance > 0)) return 1;
    return std::min(FStretchWidths[size_t(Code)] / Advance, 16.0f);
  }

 private:
  TFontCharsetWidths FStretchWidths{};
  std::bitset<256> FStretchCodes;
};

// One run of captured text: Mat maps its glyph space to the walk's coordinates; X, Y, Width and
// Height give its box in that glyph space; TextSize is the em height in the canvas's units.
// EndsWord: the run ends with a Type 3 font's glyph of code 32 drawn as something else than a
// blank, which ends a word as a blank does (as peers read such fonts).
struct TCaptureRun {
  const TPDFMatrix& Mat;
  const std::u16string& Text;
  TARGBColorByte Color;
  const AnsiString& Font;
  float TextSize;
  float X, Y, Width, Height;
  bool EndsWord = false;
};
using TCaptureEvent = std::function<void(const TCaptureRun& Run)>;

class TPDFFont {
 public:
  TPDFFont();
  ~TPDFFont();
  TPDFFont(const TPDFFont&) = delete;
  TPDFFont& operator=(const TPDFFont&) = delete;

  // Adds the glyphs of every string of Stack (operands as token text) to Canvas's path (nil:
  // nothing is drawn) and moves the text matrix past them.
  void DrawText(TGraphicsConfiguration& GraphicsConfiguration, TShapeCanvas* Canvas, const TPDFMatrix& CanvasMat,
                const TAnsiStringStack& Stack);
  // The same walk without drawing: one CaptureEvent per run of text between blanks.
  void CaptureText(TGraphicsConfiguration& GraphicsConfiguration, const TPDFMatrix& CanvasMat,
                   const TAnsiStringStack& Stack, const TCaptureEvent& CaptureEvent);
  // The width of decoded bytes in this font and text state, divided by 72.
  float TextWidth(const TGraphicsConfiguration& GraphicsConfiguration, std::string_view Text);

  int32_t FObjNum = 0;
  const TPDFObject* FDirectDict = nullptr;  // key of a font given as a direct dictionary
  AnsiString FFontName;
  float FAscent = 0;
  float FDescent = 0;
  std::unique_ptr<TFontRasterizer> FRasterizer;
  TFontCharsetNames FEncoding;
  TFontCharsetDisplay FMappings;
  TFontCharsetDisplay FDisplayCS;
  TPDFCMap FDisplayCS2;
  int32_t FFirstChar = 0;
  int32_t FLastChar = 0;
  TFontCharsetWidths FWidths;
  TCIDs FCIDWidths;
  float FCIDDefWidth = 1000;
  AnsiString FCIDToGIDMap;
  TPDFCMap FCodeToCID;  // the CID ranges of an embedded encoding CMap; empty: CID = code
  bool FIsComposite = false;
  bool FUnicode = false;
  std::bitset<256> FOneByteCodes;  // with FUnicode: bytes that are whole codes (a mixed code space)
  std::array<uint16_t, 256> FOneByteCIDs{};  // the CIDs of those one-byte codes
  TPDFCMap FOneByteDisplay;                  // and their ToUnicode ranges
  bool FCIDFont = false;
  // The em of the glyph space against a thousandth-of-text-space em, for captured text sizes
  // (a Type 3 font's glyph space may be far from thousandths).
  float FEmScale = 1;
  bool FType3 = false;  // captured text spells out ligature characters, as peers read such fonts

 private:
  struct TWalkSetup;
  TWalkSetup Setup(TGraphicsConfiguration& GC, const TPDFMatrix& CanvasMat);
  // The text of a 2-byte code (or a one-byte code of a mixed code space) through the ToUnicode
  // ranges (first covering range wins); false when none covers it.
  bool CMapText(uint32_t Code, std::u16string& Text, bool OneByte = false);
  float CompositeWidth(uint32_t Code, float Tc) const;
  // The CID of a composite font's code.
  uint32_t CIDOfCode(uint32_t Code) const;
  // Glyph index of a CID, -1 when the map has none.
  int32_t GlyphOfCID(uint32_t Code) const;
  void MoveTextMatrix(TGraphicsConfiguration& GC, float Advance) const;
  // The composite font's code at Pos of Bytes, its CID, and its length in bytes; 0 when it is
  // cut off.
  size_t NextCode(std::string_view Bytes, size_t Pos, uint32_t& Code, uint32_t& CID) const;
  // FDisplayCS[Code] in UTF-16, converted once per font.
  const std::u16string& DisplayText(uint8_t Code);

  TCodeIndex FCMapIndex;      // code -> first covering range + 1 (0: none), built once
  TCodeIndex FOneByteIndex;   // the same for FOneByteDisplay
  TCodeIndex FCIDWidthIndex;  // CID -> first /W entry + 1 (0: none), built once
  std::vector<std::u16string> FDisplayText;
  mutable TCodeIndex FCodeToCIDIndex;  // code -> first covering CID range + 1, built once
};

// The index of the first entry of CIDs whose ID equals CID; -1 when none.
int32_t FindCIDWidth(const TCIDs& CIDs, int32_t CID);

// For each code below Size, the first entry of Ranges that covers it, plus 1 (0: none).
TCodeIndex CoveringRangeIndex(const TPDFCMap& Ranges, uint32_t Size);

// The begincidrange and begincidchar entries of a CMap (code range to first CID); with OneByte,
// the entries of one-byte codes go there.
TPDFCMap ParseCIDRanges(std::string_view Text, TPDFCMap* OneByte = nullptr);
// True when a CMap's code space ranges are all one-byte codes.
bool OneByteCodeSpace(std::string_view Text);
// The bytes that a CMap's one-byte code space ranges cover.
std::bitset<256> OneByteCodes(std::string_view Text);

// The standard font number (1..14) of a base font name, 0 when none.
int32_t FindStandardFont(std::string_view BaseFont);

// The fonts of one document, loaded on first selection and freed with the cache.
class TFonts {
 public:
  // An empty cache for the fonts of PDFDocument, which must outlive it.
  explicit TFonts(TPDFDocument* PDFDocument);
  ~TFonts();
  TFonts(const TFonts&) = delete;
  TFonts& operator=(const TFonts&) = delete;

  TPDFDocument* Document() const { return FPDFDocument; }

  // The index of the font that Ref (a reference as a rule, or a direct dictionary) designates,
  // loading it on a miss; -1 when no font could be added.
  int32_t SelectFontByPDFObject(TPDFObject* Ref);
  TPDFFont* GetFont(int32_t Index) const { return FFonts[static_cast<size_t>(Index)].get(); }
  // Helvetica metrics drawn with the installed "Arial"; loaded on first use.
  TPDFFont* GetGenericFont();
  int32_t GetFontCount() const { return static_cast<int32_t>(FFonts.size()); }
  AnsiString GetFontName(int32_t Index) const { return GetFont(Index)->FFontName; }
  // Coverage masks of the glyphs drawn with these fonts, kept as long as the fonts.
  TGlyphMaskCache& GlyphMasks();

 private:
  // Appends zero or one font; Depth counts Type 0 descendants.
  void LoadFont(TPDFObject* FontObj, bool Generic);

  TPDFDocument* FPDFDocument;
  std::vector<std::unique_ptr<TPDFFont>> FFonts;
  int32_t FGenericFontIdx = -1;
  std::unique_ptr<TGlyphMaskCache> FGlyphMasks;
  size_t FProgramBytes = 0;  // font program bytes decoded for this document
};

}  // namespace vx
