// The font cache: selection by reference or dictionary identity, and the generic font.
#include "core/PDFObjects.h"
#include "fonts/uFont.h"
#include "render/GlyphMaskCache.h"

namespace vx {

TPDFFont::TPDFFont() { FWidths.fill(750.0f); }
TPDFFont::~TPDFFont() = default;

TFonts::TFonts(TPDFDocument* PDFDocument) : FPDFDocument(PDFDocument) {}
TFonts::~TFonts() = default;

int32_t TFonts::SelectFontByPDFObject(TPDFObject* Ref) {
  const size_t before = FFonts.size();
  const bool isRef = IsReference(Ref);
  const int32_t key = isRef ? Ref->RefObjNum() : -1;
  // A direct dictionary is keyed by its identity, so it is loaded once.
  const TPDFObject* direct = isRef ? nullptr : Ref;
  for (size_t i = 0; i < FFonts.size(); ++i) {
    const TPDFFont& f = *FFonts[i];
    if (isRef ? f.FObjNum == key && !f.FDirectDict : (direct && f.FDirectDict == direct))
      return static_cast<int32_t>(i);
  }
  if (!Ref) return -1;
  LoadFont(Ref, false);
  if (FFonts.size() != before + 1) return -1;
  FFonts.back()->FObjNum = key;
  FFonts.back()->FDirectDict = direct;
  return static_cast<int32_t>(before);
}

TGlyphMaskCache& TFonts::GlyphMasks() {
  if (!FGlyphMasks) FGlyphMasks = std::make_unique<TGlyphMaskCache>();
  return *FGlyphMasks;
}

TPDFFont* TFonts::GetGenericFont() {
  if (FGenericFontIdx < 0) {
    LoadFont(nullptr, true);
    FGenericFontIdx = GetFontCount() - 1;
    FFonts.back()->FObjNum = 0;
  }
  return GetFont(FGenericFontIdx);
}

}  // namespace vx
