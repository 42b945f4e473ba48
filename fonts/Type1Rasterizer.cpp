// The Type 1 and CFF glyph renderer with its shape cache.
#include "fonts/uFontType1.h"
#include "platform/Exception.h"
#include "render/GDIPRendering.h"

namespace vx {

// Owns the font parser and draws its glyphs from two caches: shapes by name, built on first use,
// and a table by character code whose entries point at the keys and shapes of the first. Both are
// emptied together whenever the parser is replaced, since the code table would otherwise point at
// destroyed shapes.
void TFontType1Rasterizer::ClearShapes() {
  FCharShapes.clear();
  FCodeShapes.fill({});
}

bool TFontType1Rasterizer::LoadPFBFromPDFStream(TPDFStream& Stream) {
  ClearShapes();
  FParser = std::make_unique<TFontType1PFBParser>();
  return FParser->LoadFromPDFStream(Stream);
}

bool TFontType1Rasterizer::LoadCFFFromPDFStream(TPDFStream& Stream) {
  ClearShapes();
  FParser = std::make_unique<TFontType1CFFParser>();
  return FParser->LoadFromPDFStream(Stream);
}

void TFontType1Rasterizer::SetParser(std::unique_ptr<TFontType1Parser> Parser) {
  ClearShapes();
  FParser = std::move(Parser);
}

// Throws without a parser, whereas FindShape then supplies an empty shape and GlyphMatrix the
// identity.
TFontCharsetNames TFontType1Rasterizer::GetType1BuiltInEncoding() const {
  if (!FParser) throw Exception("Internal error: parser not available");
  return FParser->Encoding();
}

auto TFontType1Rasterizer::FindShape(std::string_view CharName) -> decltype(FCharShapes)::iterator {
  if (auto it = FCharShapes.find(CharName); it != FCharShapes.end()) return it;
  std::unique_ptr<TGenericShape> shape =
      FParser ? FParser->CreateGliphShape(CharName) : std::make_unique<TGenericShape>();
  return FCharShapes.emplace(std::string(CharName), std::move(shape)).first;
}

const TGenericShape& TFontType1Rasterizer::GetShape(std::string_view CharName) { return *FindShape(CharName)->second; }

const TGenericShape& TFontType1Rasterizer::GetShapeOfCode(uint8_t Code, std::string_view CharName) {
  TCodeShape& c = FCodeShapes[Code];
  // The name is compared too, as one code may arrive with different names; the entry then switches
  // to the new one.
  if (c.Shape != nullptr && *c.Name == CharName) return *c.Shape;
  const auto it = FindShape(CharName);
  c = {&it->first, it->second.get()};
  return *c.Shape;
}

TPDFMatrix TFontType1Rasterizer::GlyphMatrix(float RX, float RY, const TPDFMatrix& Mat) const {
  TPDFMatrix m = FParser ? FParser->Matrix() : IdentityMatrix;
  // The offset is added after the font matrix has scaled: at scale 0.001, x = 500 with RX = 5
  // gives 5.5.
  m.e += RX;
  m.f += RY;
  return MultiplyMatrix(m, Mat);
}

void TFontType1Rasterizer::Render(TGDIPRendering& Canvas, float RX, float RY, const TPDFMatrix& Mat,
                                  std::string_view CharName) {
  Canvas.DrawShape(GetShape(CharName), GlyphMatrix(RX, RY, Mat));
}

}  // namespace vx
