// The TrueType glyph renderer: glyph choice through cmap, glyph names and post, and the shape cache.
#include "fonts/FontTables.h"
#include "fonts/uFontType2.h"
#include "render/ShapeCanvas.h"

namespace vx {

namespace {

// The glyph of the first entry of a subtable whose code satisfies Match; 0 when none.
template <class F>
int FirstGlyph(const TFontTrueTypeEncodingRecord& Rec, F&& Match) {
  for (size_t i = 0; i < Rec.Codes.size() && i < Rec.GlyfID.size(); ++i)
    if (Match(Rec.Codes[i])) return Rec.GlyfID[i];
  return 0;
}

}  // namespace

TFontCharsetNames GetTrueTypeBuiltInEncoding() { return GetCharsetNames(ekStandardEncoding); }

void TFontTrueTypeRasterizer::GetWidths(const TFontCharsetNames& CharSet, TFontCharsetWidths& Widths) const {
  for (size_t code = 0; code < 256; ++code) {
    if (CharSet[code].empty()) continue;
    const int index = FParser.HasPostName(CharSet[code]);
    if (index >= 0) Widths[code] = static_cast<float>(FParser.GetWidth(index));
  }
}

int TFontTrueTypeRasterizer::GlyphIndex(const TFontCharInfo& FontChar) const {
  int g = FontChar.Composite ? FontChar.CompositeID : 0;
  if (FSymbolic && (FontChar.HasCID || FontChar.Composite)) {
    uint32_t code = static_cast<uint32_t>(FontChar.HasCID ? FontChar.CID : FontChar.CompositeID);
    if (FHasCodeMap && FontChar.HasCID && code < 256) code = FCodeMap[code];
    static constexpr uint16_t kOrder[3][2] = {{3, 0}, {1, 0}, {3, 1}};
    for (const auto& pe : kOrder) {
      if (g != 0) break;
      const int t = FParser.Findcmap(pe[0], pe[1]);
      if (t < 0) continue;
      g = FirstGlyph(FParser.Getcmap(t), [code](uint16_t c) { return MatchSymbolCode(code, c); });
    }
    return g;
  }
  if (FontChar.HasCID || FontChar.Composite) return g;
  const AnsiString& name = FontChar.Name;
  if (g == 0 && !name.empty()) {
    const int t = FParser.Findcmap(3, 1);
    if (t >= 0) {
      const int32_t u = GlyphNameToUnicode(name);
      if (u >= 0) g = FirstGlyph(FParser.Getcmap(t), [u](uint16_t c) { return c == u; });
    }
  }
  if (g == 0) {
    const int t = FParser.Findcmap(1, 0);
    if (t >= 0) {
      const int latin = FindLatinGlyph(name);
      const TFontTrueTypeEncodingRecord& rec = FParser.Getcmap(t);
      if (latin >= 0 && rec.Codes.size() == 256 && rec.GlyfID.size() == 256) {
        const int32_t m = MacRomanEncodingCodes[latin];
        if (m >= 0 && m <= 255) g = rec.GlyfID[static_cast<size_t>(m)];
      }
    }
  }
  if (g == 0 && FParser.PostGlyphNameCount() > 0) {
    const int p = FParser.HasPostName(name);
    if (p >= 0) g = p;
  }
  // Subset programs often map codes only, in a (3,0) or (1,0) subtable: the byte code itself.
  static constexpr uint16_t kCodeOrder[2][2] = {{3, 0}, {1, 0}};
  for (const auto& pe : kCodeOrder) {
    if (g != 0) break;
    const int t = FParser.Findcmap(pe[0], pe[1]);
    if (t < 0) continue;
    const uint32_t code = static_cast<uint32_t>(FontChar.CID);
    g = FirstGlyph(FParser.Getcmap(t), [code](uint16_t c) { return MatchSymbolCode(code, c); });
  }
  return g;
}

void TFontTrueTypeRasterizer::Render(TShapeCanvas& Canvas, float RX, float RY, const TPDFMatrix& Mat,
                                     const TFontCharInfo& FontChar) {
  if (FParser.GlyphCount() <= 0) {
    ShowError("TFontTrueTypeRasterizer error: no glyph!");
    return;
  }
  auto it = FCharShapes.find(FontChar.Name);
  if (it == FCharShapes.end()) {
    const int g = GlyphIndex(FontChar);
    std::unique_ptr<TGenericShape> shape;
    if (g == 0) ShowError("TFontTrueTypeRasterizer: can not create Glyph for char " + FontChar.Name + ".");
    // An embedded program draws its own glyph 0 (.notdef, or a subset's real glyph) for a code
    // or glyph index it has no other glyph for; a name without a glyph, or an installed
    // substitute, draws nothing.
    const bool byCode = FontChar.Composite || (FSymbolic && FontChar.HasCID);
    if (g != 0 || (FEmbedded && byCode)) shape = FParser.CreateGliphShape(g);
    it = FCharShapes.emplace(FontChar.Name, std::move(shape)).first;
  }
  if (!it->second) return;
  float stretch = 1;
  if (Stretches() && !FontChar.Composite && FontChar.CID >= 0 && FontChar.CID < 256) {
    float& s = FCodeStretch[size_t(FontChar.CID)];
    if (s == 0) s = StretchOf(FontChar.CID, float(FParser.GetWidth(GlyphIndex(FontChar))));
    stretch = s;
  }
  it->second->Draw(Canvas, MultiplyMatrix(MakeMatrix(stretch, 0, 0, 1, RX, RY), Mat));
}

}  // namespace vx
