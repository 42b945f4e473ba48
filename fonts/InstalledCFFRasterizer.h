// The glyph renderer of installed faces with CFF outlines (OpenType or bare CFF), for fonts
// without an embedded program: glyphs chosen by name, advances from the OpenType metrics.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fonts/uFont.h"
#include "fonts/uFontType1.h"

namespace vx {

// The advance of each glyph of an OpenType program's hmtx table in 1000-unit glyph space; empty
// when the data has no usable head, hhea and hmtx tables.
std::vector<uint16_t> OpenTypeAdvances(std::string_view Data);

class TInstalledCFFRasterizer final : public TFontRasterizer {
 public:
  explicit TInstalledCFFRasterizer(AnsiString FontName) : TFontRasterizer(FontName), FProgram(FontName) {}

  // The program over bytes shared with other renderers of the same face; True with glyphs.
  bool Load(std::string_view Data, std::shared_ptr<const void> Keep);
  // A symbolic font: the text walk hands over codes, drawn as the glyphs these names give.
  void SetSymbolic(bool Symbolic) {
    FSymbolic = Symbolic;
    FCodeShapes.fill({});
  }
  bool Symbolic() const { return FSymbolic; }
  void SetCodeNames(const TFontCharsetNames& Names) {
    FCodeNames = Names;
    FCodeShapes.fill({});
  }
  // The advances of the codes whose glyph names the program has; other codes keep theirs.
  void GetWidths(const TFontCharsetNames& CharSet, TFontCharsetWidths& Widths) const;
  void Render(TShapeCanvas& Canvas, float RX, float RY, const TPDFMatrix& Mat, const TFontCharInfo& FontChar) override;

  const TFontType1Parser& Program() const { return *FProgram.Parser(); }
  // The glyph name drawn for a character: its own (its code's for a symbolic font); when the
  // program lacks it, a glyph of the same Unicode value, else the one the program's own
  // encoding gives the code.
  std::string_view DrawnName(const TFontCharInfo& FontChar);

 private:
  TFontType1Rasterizer FProgram;
  std::vector<uint16_t> FAdvances;
  TFontCharsetNames FCodeNames;
  bool FSymbolic = false;
  std::unordered_map<int32_t, std::string_view> FByUnicode;  // built on the first unknown name
  bool FByUnicodeBuilt = false;
  // Per code of a simple font: the name and code flag last drawn, and the shape they gave.
  struct TCodeShape {
    AnsiString Name;
    bool HasCID = false;
    const TGenericShape* Shape = nullptr;
    float Stretch = 1;
  };
  std::array<TCodeShape, 256> FCodeShapes{};
};

}  // namespace vx
