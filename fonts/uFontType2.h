// TrueType font programs: the big-endian font data reader and the sfnt parser that yields glyph
// outlines, metrics, cmap subtables and post glyph names.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/uGlobals.h"
#include "core/uPDFMatrix.h"
#include "fonts/FontEncodings.h"
#include "fonts/uFont.h"
#include "render/GenericShape.h"

namespace vx {

class TInstalledFontProvider;


// A 4-byte table or version tag, as stored.
struct TFontTag {
  uint8_t B1 = 0, B2 = 0, B3 = 0, B4 = 0;
  bool operator==(const TFontTag&) const = default;
  std::string AsString() const { return {char(B1), char(B2), char(B3), char(B4)}; }
};

// A 16.16 value as read: integer part, then fraction.
struct FIXED {
  uint16_t Integer = 0;
  uint16_t Fraction = 0;
};

// Big-endian reads over a view of font data. A read that would run past the end yields 0 and
// leaves the position; the first such read of a reader is reported.
class TFontReader {
 public:
  explicit TFontReader(std::string_view Data) : FData(Data) {}

  bool Empty() const { return FData.empty(); }
  int64_t Size() const { return static_cast<int64_t>(FData.size()); }
  int64_t Position() const { return FPosition; }
  // Any position may be set; reads past the end then fail.
  void SetPosition(int64_t Position) { FPosition = Position < 0 ? 0 : Position; }
  void Skip(int64_t Count) { SetPosition(FPosition + Count); }
  int64_t Remaining() const { return FPosition < Size() ? Size() - FPosition : 0; }
  // The next Count bytes as a view (fewer at the end of the data); the position moves past them.
  std::string_view ReadView(int64_t Count);

  // Exactly Count bytes, or EReadError "Stream read error".
  void ReadBuffer(void* Buffer, int64_t Count);

  int8_t ReadChar();
  uint8_t ReadByte();
  uint16_t ReadUShort();
  uint32_t ReadULong();
  int16_t ReadShort() { return static_cast<int16_t>(ReadUShort()); }
  double ReadF2Dot14();
  float ReadFixed() { return static_cast<float>(ReadULong() / 65536.0); }

  // A length byte and that many characters (EReadError when they run out).
  void Read(AnsiString& Value);
  void Read(TFontTag& Value);
  void Read(FIXED& Value);
  void Read(int64_t& Value);

 private:
  bool Fits(int64_t Width, const char* What);
  std::string_view FData;
  int64_t FPosition = 0;
  bool FReported = false;
};

struct TFontTrueTypeDirectoryEntry {
  TFontTag tag;
  uint32_t checkSum = 0, offset = 0, length = 0;
};

struct TFontTrueTypeOffsetTable {
  TFontTag snftVersion;
  uint16_t numTables = 0, searchRange = 0, entrySelector = 0, rangeShift = 0;
  std::vector<TFontTrueTypeDirectoryEntry> directoryTable;
};

struct TFontTrueTypeheadTable {
  FIXED version, fontRevision;
  uint32_t checkSumAdjustment = 0, magicNumber = 0;
  uint16_t flags = 0, unitsPerEm = 2048;
  int64_t created = 0, modified = 0;
  int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  uint16_t macStyle = 0, lowestRecPPEM = 0;
  int16_t fontDirectionHint = 0, indexToLocFormat = 0, glyphDataFormat = 0;
};

struct TFontTrueTypemaxpTable {
  FIXED version;
  uint16_t numGlyphs = 0, maxPoints = 0, maxContours = 0, maxCompositePoints = 0, maxCompositeContours = 0,
           maxZones = 0, maxTwilightPoints = 0, maxStorage = 0, maxFunctionDefs = 0, maxInstructionDefs = 0,
           maxStackElements = 0, maxSizeOfInstructions = 0, maxComponentElements = 0, maxComponentDepth = 0;
};

// One component of a composite glyph.
struct TFontTrueTypeComposite {
  uint16_t flags = 0, glyphIndex = 0;
  int32_t argument1 = 0, argument2 = 0;
  double xscale = 1.0, yscale = 1.0, scale01 = 0.0, scale10 = 0.0;
};

// One glyph. A composite glyph has numberOfContours 0 and its components; an empty glyph has
// neither contours nor components. Coordinates are absolute font units, one per point.
struct TFontTrueTypeglyfTable {
  int16_t numberOfContours = 0, xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::vector<uint16_t> endPtsOfContours;
  uint16_t instructionLength = 0;
  std::string_view instructions;  // a view into the parser's font data
  std::vector<uint8_t> flags;
  std::vector<int32_t> xCoordinates, yCoordinates;
  std::vector<TFontTrueTypeComposite> Composites;
};

struct TFontTrueTypepostTable {
  FIXED version, italicAngle;
  int16_t underlinePosition = 0, underlineThickness = 0;
  uint32_t isFixedPitch = 0, minMemType42 = 0, maxMemType42 = 0, minMemType1 = 0, maxMemType1 = 0;
  uint16_t numberOfGlyphs = 0;
  std::vector<uint16_t> glyphNameIndex;
  std::vector<AnsiString> glyphNames;
};

// One cmap subtable, expanded into parallel code and glyph arrays.
struct TFontTrueTypeEncodingRecord {
  uint16_t platformID = 0, encodingID = 0;
  uint32_t offset = 0;
  uint16_t format = 0, language = 0;
  std::vector<uint16_t> Codes, GlyfID;
};

struct TFontTrueTypecmapTable {
  uint16_t version = 0, numTables = 0;
  std::vector<TFontTrueTypeEncodingRecord> encodingRecords;
};

// The first seven values in 1000-unit glyph space.
struct TFontTrueTypehheaTable {
  FIXED version;
  int32_t Ascender = 0, Descender = 0, LineGap = 0;
  uint32_t advanceWidthMax = 0;
  int32_t minLeftSideBearing = 0, minRightSideBearing = 0, xMaxExtent = 0;
  int16_t caretSlopeRise = 0, caretSlopeRun = 0, caretOffset = 0;
  uint16_t numberOfHMetrics = 0;
};

struct TFontTrueTypehmtxTable {
  std::vector<uint16_t> Widths;  // advances in 1000-unit glyph space
  std::vector<int16_t> lsb;      // font units
};

// A TrueType (glyf) font program: a bare sfnt or the first font of a collection. Glyphs are
// decoded from the program's bytes when asked for, so that nothing the font declares sizes an
// allocation beyond what its data holds.
class TFontTrueTypeParser {
 public:
  TFontTrueTypeParser() = default;
  TFontTrueTypeParser(const TFontTrueTypeParser&) = delete;
  TFontTrueTypeParser& operator=(const TFontTrueTypeParser&) = delete;

  // Reads a font program; True when it has glyphs. Never throws: a program that cannot be read
  // leaves the parser empty (reported).
  bool LoadFromString(std::string Source);
  // The same over bytes that Keep (nil for static data) keeps alive: shared, not copied.
  bool LoadFromView(std::string_view Source, std::shared_ptr<const void> Keep);
  // LoadFromString of the stream's bytes from its position to its end (the stream is not kept).
  bool LoadFromStream(TStream& Stream);

  int GlyphCount() const { return FmaxpTable.numGlyphs; }
  // Glyph Index decoded; an empty record outside the glyphs or for a glyph without data.
  TFontTrueTypeglyfTable GetGlyphData(int Index) const;
  int Findcmap(uint16_t PlatformID, uint16_t EncodingID) const;
  // An empty record outside the subtables.
  const TFontTrueTypeEncodingRecord& Getcmap(int Index) const;
  // The first glyph whose post name is CharName, -1 when none.
  int HasPostName(std::string_view CharName) const;
  int PostGlyphNameCount() const { return static_cast<int>(FpostTable.glyphNames.size()); }
  // Advance of glyph Index in 1000-unit glyph space: past the end the last one; 750 when none.
  int GetWidth(int Index) const;
  // The outline of glyph Index in 1000-unit glyph space (empty for an empty or unknown glyph).
  std::unique_ptr<TGenericShape> CreateGliphShape(int Index) const;

  const TFontTrueTypeOffsetTable& OffsetTable() const { return FOffsetTable; }
  const TFontTrueTypeheadTable& head() const { return FheadTable; }
  const TFontTrueTypemaxpTable& maxp() const { return FmaxpTable; }
  const TFontTrueTypepostTable& post() const { return FpostTable; }
  const TFontTrueTypecmapTable& cmap() const { return FcmapTable; }
  const TFontTrueTypehheaTable& hhea() const { return FhheaTable; }
  const TFontTrueTypehmtxTable& hmtx() const { return FhmtxTable; }
  const std::vector<uint32_t>& GlyphOffsets() const { return FGlyphOffsets; }

 private:
  void Clear();
  bool ReadDirectory(TFontReader& R);
  std::string_view TableData(const char* Tag) const;
  void Readhead(TFontReader& R);
  void Readmaxp(TFontReader& R);
  void Readloca(TFontReader& R);
  void Readpost(TFontReader& R);
  void Readcmap(std::string_view Table);
  void Readhhea(TFontReader& R);
  void Readhmtx(TFontReader& R);
  // The bytes of glyph Index inside glyf; empty when it has none.
  std::string_view GlyphBytes(int Index) const;
  // What one outline may still draw; once spent, the outline draws nothing more.
  struct TOutlineBudget {
    size_t Components = 0;
    size_t Points = 0;
    bool Spent = false;
  };
  // Draws glyph Index through Mat; Chain holds the composites being drawn.
  void AddGlyphPath(TGenericShape& Shape, int Index, const TPDFMatrix& Mat, int Depth, std::vector<int>& Chain,
                    TOutlineBudget& Budget) const;

  std::shared_ptr<const void> FKeep;  // owner of the bytes FData views
  std::string_view FData;
  std::string_view FglyfData;
  TFontTrueTypeOffsetTable FOffsetTable;
  TFontTrueTypeheadTable FheadTable;
  TFontTrueTypemaxpTable FmaxpTable;
  std::vector<uint32_t> FGlyphOffsets;
  // Where each glyph's data ends when the offsets do not ascend; empty when they do.
  std::vector<uint32_t> FGlyphEnds;
  TFontTrueTypepostTable FpostTable;
  TFontTrueTypecmapTable FcmapTable;
  TFontTrueTypehheaTable FhheaTable;
  TFontTrueTypehmtxTable FhmtxTable;
  mutable std::unordered_map<std::string_view, int> FPostIndex;  // built on first HasPostName
};


// The installed font chosen for a PDF font name: a family of the installed-font list (or a
// fallback family) and the style.
struct TSystemFont {
  std::string Name;
  bool Bold = false;
  bool Italic = false;
  int32_t Standard = 0;  // the standard font (1..14) the name was recognised as, 0 for none
};

// Sorted family names ("Default" among them), adjacent names equal but for ASCII case once.
using TInstalledFontList = std::vector<std::string>;
TInstalledFontList BuildInstalledFontList(TInstalledFontProvider& Provider);
// The process's list, built on first use from InstalledFontProvider() (thread-safe).
const TInstalledFontList& InstalledFontList();

// The installed font for a PDF font name and font descriptor flags (1 fixed pitch, 2 serif,
// 64 italic), found in List (the process's list by default).
TSystemFont SelectSystemFont(std::string_view FontName, int32_t Flags);
TSystemFont SelectSystemFont(std::string_view FontName, int32_t Flags, const TInstalledFontList& List);

// Loads Parser with the installed font chosen for FontName and Flags; a font without glyphs is
// replaced by "Arial" in the same style. True when the parser has glyphs.
bool LoadInstalledFont(TFontTrueTypeParser& Parser, std::string_view FontName, int32_t Flags);
bool LoadInstalledFont(TFontTrueTypeParser& Parser, std::string_view FontName, int32_t Flags,
                       const TInstalledFontList& List, TInstalledFontProvider& Provider);
// Loads Parser with the built-in Dingbats font.
bool LoadDingbats(TFontTrueTypeParser& Parser);

// The Unicode value of a glyph name in the built-in glyph-name table, -1 when absent. Names
// that do not start with 'A'..'z' are not looked up.
int32_t GlyphNameToUnicode(std::string_view Name);

// Whether a character code selects a cmap code of a symbolic font: a code with a high byte must
// equal it; a one-byte code matches the cmap code's low byte (0xF041 for 0x41).
inline bool MatchSymbolCode(uint32_t CharCode, uint16_t CmapCode) {
  return CharCode > 0xFF ? CharCode == CmapCode : CharCode == (CmapCode & 0xFFu);
}

// The glyph renderer of fonts drawn from TrueType data: embedded programs, installed
// substitutes and the built-in Dingbats font.
class TFontTrueTypeRasterizer : public TFontRasterizer {
 public:
  explicit TFontTrueTypeRasterizer(AnsiString FontName) : TFontRasterizer(std::move(FontName)) {}

  // An embedded program; True when it has glyphs.
  bool LoadFromString(std::string Source) { return FEmbedded = FParser.LoadFromString(std::move(Source)); }
  // A program over bytes that Keep keeps alive (shared with other renderers).
  bool LoadFromView(std::string_view Source, std::shared_ptr<const void> Keep) {
    return FParser.LoadFromView(Source, std::move(Keep));
  }
  // The installed font chosen for the font name and descriptor flags.
  bool Load(int32_t Flags) { return LoadInstalledFont(FParser, FFontName, Flags); }
  bool LoadDingbats() { return vx::LoadDingbats(FParser); }
  void SetFlags(int32_t Flags) { FSymbolic = (Flags & 4) == 4; }
  bool Symbolic() const { return FSymbolic; }
  bool Embedded() const { return FEmbedded; }
  // A symbolic font draws code c as the glyph of code Map[c] (a /Differences name moved to the
  // code that the program's own encoding gives it).
  void SetCodeMap(const std::array<uint8_t, 256>& Map) {
    FCodeMap = Map;
    FHasCodeMap = true;
  }
  // Widths of the codes whose glyph names the program's post table knows.
  void GetWidths(const TFontCharsetNames& CharSet, TFontCharsetWidths& Widths) const;
  void Render(TShapeCanvas& Canvas, float RX, float RY, const TPDFMatrix& Mat, const TFontCharInfo& FontChar) override;
  const TFontTrueTypeParser& Parser() const { return FParser; }

 private:
  // The glyph index for a character; 0 when none.
  int GlyphIndex(const TFontCharInfo& FontChar) const;

  TFontTrueTypeParser FParser;
  // Glyph key -> outline (nil: the key has no glyph).
  std::unordered_map<AnsiString, std::unique_ptr<TGenericShape>> FCharShapes;
  bool FSymbolic = false;
  // Loaded from the document's own program.
  bool FEmbedded = false;
  bool FHasCodeMap = false;
  std::array<uint8_t, 256> FCodeMap{};
  // Per code of a stretched substitute: the glyph's horizontal scale, 0 until first drawn.
  std::array<float, 256> FCodeStretch{};
};

// The built-in encoding of TrueType programs: the StandardEncoding names.
TFontCharsetNames GetTrueTypeBuiltInEncoding();

}  // namespace vx
