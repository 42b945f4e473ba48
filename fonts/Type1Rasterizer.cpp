// The Type 1 and CFF glyph renderer with its shape cache.
#include "fonts/uFontType1.h"
#include "platform/Exception.h"
#include "render/GDIPRendering.h"

namespace vx {

bool TFontType1Rasterizer::LoadPFBFromPDFStream(TPDFStream& Stream) {
  FCharShapes.clear();
  FParser = std::make_unique<TFontType1PFBParser>();
  return FParser->LoadFromPDFStream(Stream);
}

bool TFontType1Rasterizer::LoadCFFFromPDFStream(TPDFStream& Stream) {
  FCharShapes.clear();
  FParser = std::make_unique<TFontType1CFFParser>();
  return FParser->LoadFromPDFStream(Stream);
}

void TFontType1Rasterizer::SetParser(std::unique_ptr<TFontType1Parser> Parser) {
  FCharShapes.clear();
  FParser = std::move(Parser);
}

TFontCharsetNames TFontType1Rasterizer::GetType1BuiltInEncoding() const {
  if (!FParser) throw Exception("Internal error: parser not available");
  return FParser->Encoding();
}

const TGenericShape& TFontType1Rasterizer::GetShape(std::string_view CharName) {
  if (auto it = FCharShapes.find(CharName); it != FCharShapes.end()) return *it->second;
  std::unique_ptr<TGenericShape> shape =
      FParser ? FParser->CreateGliphShape(CharName) : std::make_unique<TGenericShape>();
  return *FCharShapes.emplace(std::string(CharName), std::move(shape)).first->second;
}

TPDFMatrix TFontType1Rasterizer::GlyphMatrix(float RX, float RY, const TPDFMatrix& Mat) const {
  TPDFMatrix m = FParser ? FParser->Matrix() : IdentityMatrix;
  m.e += RX;
  m.f += RY;
  return MultiplyMatrix(m, Mat);
}

void TFontType1Rasterizer::Render(TGDIPRendering& Canvas, float RX, float RY, const TPDFMatrix& Mat,
                                  std::string_view CharName) {
  Canvas.DrawShape(GetShape(CharName), GlyphMatrix(RX, RY, Mat));
}

}  // namespace vx
