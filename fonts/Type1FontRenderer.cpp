#include "fonts/Type1FontRenderer.h"

#include <exception>
#include <string>

#include "core/uGlobals.h"
#include "core/PDFObjects.h"
#include "render/GenericShape.h"

namespace vx {

std::unique_ptr<TType1FontRenderer> TType1FontRenderer::FromDescriptor(TPDFDictionary* Desc,
                                                                       const AnsiString& FontName) {
  if (!Desc) return nullptr;
  try {
    auto r = std::make_unique<TType1FontRenderer>(FontName);
    // A program under the other key (a CFF program as /FontFile, a Type 1 one as /FontFile3)
    // is read by the reader of its own kind.
    auto Load = [&](TPDFStream& File, bool Type1) {
      return Type1 ? r->FProgram.LoadPFBFromPDFStream(File) : r->FProgram.LoadCFFFromPDFStream(File);
    };
    TPDFStream* file = AsStream(Desc->FindValueByKeyName("FontFile", true));
    const bool type1 = file != nullptr;
    if (!file) file = AsStream(Desc->FindValueByKeyName("FontFile3", true));
    // An OpenType CFF program stored under the TrueType key.
    if (TPDFStream* ff2 = file ? nullptr : AsStream(Desc->FindValueByKeyName("FontFile2", true));
        ff2 && ff2->Unfilter().starts_with("OTTO"))
      file = ff2;
    if (file && (Load(*file, type1) || Load(*file, !type1))) return r;
  } catch (const std::exception& e) {
    ShowError(std::string("Font program of ") + FontName + " not loaded: " + e.what());
  }
  return nullptr;
}

bool TType1FontRenderer::GlyphsByIndex() const {
  const auto* cff = dynamic_cast<const TFontType1CFFParser*>(FProgram.Parser());
  return !cff || !cff->IsCIDFont();
}

void TType1FontRenderer::Render(TShapeCanvas& Canvas, float RX, float RY, const TPDFMatrix& Mat,
                                const TFontCharInfo& FontChar) {
  std::string_view name = FontChar.Name;
  if (!FontChar.Composite && FontChar.CID >= 0 && FontChar.CID < 256) {
    FProgram.GetShapeOfCode(uint8_t(FontChar.CID), name).Draw(Canvas, FProgram.GlyphMatrix(RX, RY, Mat));
    return;
  }
  // A composite font names its glyph by index: a CID-keyed program is keyed by it, another
  // program by the name at that index of its charset.
  if (FontChar.Composite) {
    const auto& chars = FProgram.Parser()->Chars();
    if (GlyphsByIndex() && FontChar.CompositeID >= 0 && size_t(FontChar.CompositeID) < chars.size())
      name = chars[size_t(FontChar.CompositeID)].CharName;
  }
  FProgram.GetShape(name).Draw(Canvas, FProgram.GlyphMatrix(RX, RY, Mat));
}

}  // namespace vx
