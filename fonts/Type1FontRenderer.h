// The glyph renderer of an embedded Type 1 or CFF program, for the font cache.
#pragma once

#include <memory>

#include "fonts/uFont.h"
#include "fonts/uFontType1.h"

namespace vx {

class TPDFDictionary;

class TType1FontRenderer final : public TFontRasterizer {
 public:
  explicit TType1FontRenderer(AnsiString FontName) : TFontRasterizer(FontName), FProgram(FontName) {}

  // The program of a font descriptor (/FontFile, /FontFile3, or an OpenType CFF program as
  // /FontFile2); nullptr when there is none or
  // it yields no glyphs. Never throws.
  static std::unique_ptr<TType1FontRenderer> FromDescriptor(TPDFDictionary* Desc, const AnsiString& FontName);

  void Render(TShapeCanvas& Canvas, float RX, float RY, const TPDFMatrix& Mat, const TFontCharInfo& FontChar) override;
  TFontCharsetNames BuiltInEncoding() const { return FProgram.GetType1BuiltInEncoding(); }
  // A composite font picks this program's glyphs by index, not by CID: the program is not a
  // CID-keyed CFF.
  bool GlyphsByIndex() const;

 private:
  TFontType1Rasterizer FProgram;
};

}  // namespace vx
