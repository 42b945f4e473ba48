// Type 3 fonts: glyphs defined by content streams (glyph procedures) in the font's own glyph
// space. The font keeps the procedures; the interpreter that shows the text draws them and keeps
// the device-resolution rasters in the font's glyph cache.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/uGlobals.h"
#include "core/uPDFMatrix.h"
#include "fonts/uFont.h"

namespace vx {

class TPDFStream;
namespace gdip {
class Bitmap;
}

// The font dictionary's glyph data.
class TFontType3Parser {
 public:
  explicit TFontType3Parser(TFonts* Fonts) : FFonts(Fonts) {}

  void LoadFromPDFDict(TPDFDictionary* Dict);
  // A glyph procedure: decoded on first use ('' when it cannot be read), with what the painter
  // learns of it once (Scanned and the fields after it).
  struct TCharProc {
    TPDFStream* Stream = nullptr;  // nil: the value was not a reference to a stream
    bool Decoded = false;
    AnsiString Content;
    bool Scanned = false;
    bool HasBox = false;  // d0 or d1 found
    bool Uncoloured = false;  // d1
    bool DrawsImages = false;
    bool ShowsText = false;
    bool SetsColour = false;
    TRectF Box{};
  };
  // The procedure of a name, decoded; nil when /CharProcs has no such name.
  TCharProc* GlyphProcedure(const AnsiString& CharName);
  // The same, found once per byte code that shows the name.
  TCharProc* GlyphProcedure(uint8_t Code, const AnsiString& CharName);

  TPDFDocument* FDocument = nullptr;
  TPDFMatrix FFontMatrix = IdentityMatrix;
  TPDFBox FFontBBox{};
  TPDFDictionary* FResources = nullptr;  // the font's own /Resources, nil when it has none
  TFonts* FFonts;

 private:
  TCharProc* Decoded(TCharProc& Proc, const AnsiString& CharName);
  std::unordered_map<AnsiString, TCharProc> FCharProcs;
  struct TCodeSlot {
    bool Known = false;
    AnsiString Name;
    TCharProc* Proc = nullptr;
  };
  std::array<TCodeSlot, 256> FCodeSlots;
};

// A glyph at one device size: its procedure and the size classes of its matrix and line width.
struct TType3SizeKey {
  const void* Proc = nullptr;
  std::array<uint32_t, 5> Size{};
  bool operator==(const TType3SizeKey&) const = default;
};
// The same glyph at one phase and paint (colours as 0xAARRGGBB; no stroke for uncoloured glyphs).
struct TType3RasterKey {
  TType3SizeKey Glyph;
  int32_t PhaseX = 0, PhaseY = 0;
  uint32_t Fill = 0, Stroke = 0;
  bool operator==(const TType3RasterKey&) const = default;
};
struct TType3KeyHash {
  size_t operator()(const TType3SizeKey& Key) const;
  size_t operator()(const TType3RasterKey& Key) const;
};

// One glyph drawn at one device size, phase and colour: its pixels placed at (X, Y) device pixels
// from the glyph origin's whole pixel. No bitmap: the glyph paints nothing.
struct TType3GlyphRaster {
  TType3GlyphRaster();
  ~TType3GlyphRaster();
  std::unique_ptr<gdip::Bitmap> Bitmap;
  int32_t X = 0, Y = 0;
  bool InProgress = true;  // being recorded: a use from inside its own procedure draws nothing
};

class TFontType3Rasterizer : public TFontRasterizer {
 public:
  // Draws one glyph: its name and the matrix from glyph space to the canvas's path space.
  using TGlyphPainter = std::function<void(TFontType3Rasterizer& Font, const TFontCharInfo& FontChar,
                                           const TPDFMatrix& GlyphMatrix)>;

  TFontType3Rasterizer(AnsiString FontName, TFonts* Fonts);
  ~TFontType3Rasterizer() override;

  bool LoadFromPDFDict(TPDFDictionary* Dict);
  // Hands the glyph to the painter in force (none: nothing is drawn).
  void Render(TShapeCanvas& Canvas, float RX, float RY, const TPDFMatrix& Mat, const TFontCharInfo& FontChar) override;
  TPDFMatrix GetType3FontMatrix() const { return FParser.FFontMatrix; }
  TFontType3Parser& Parser() { return FParser; }

  // The rasters drawn so far, by a key the painter builds; bounded by TrimGlyphCache.
  std::unordered_map<TType3RasterKey, TType3GlyphRaster, TType3KeyHash> FGlyphCache;
  int64_t FCachedPixels = 0;
  // The inked part of each glyph drawn at a size (the raster key without phase and paint), in
  // device pixels from the glyph origin; no area: the glyph has no ink. Emptied with the cache.
  std::unordered_map<TType3SizeKey, TRectF, TType3KeyHash> FInkBoxes;
  // Empties the cache when it holds more than its budget of pixels (entries in progress stay).
  void TrimGlyphCache();
  static constexpr int64_t kCachePixelBudget = int64_t(1) << 23;

  TGlyphPainter FPainter;  // set by the text operator for the strings it shows
  TARGBColorByte FFillColor{255, 0, 0, 0};

 private:
  TFontType3Parser FParser;
};

// Sets a font's painter for a scope and gives back the one before.
class TType3PainterScope {
 public:
  TType3PainterScope(TFontType3Rasterizer* Font, TFontType3Rasterizer::TGlyphPainter Painter);
  ~TType3PainterScope();
  TType3PainterScope(const TType3PainterScope&) = delete;
  TType3PainterScope& operator=(const TType3PainterScope&) = delete;

 private:
  TFontType3Rasterizer* FFont;
  TFontType3Rasterizer::TGlyphPainter FOuter;
};

}  // namespace vx
