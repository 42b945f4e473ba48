// Type 3 fonts: the font dictionary's glyph data and the glyph renderer.
#include "fonts/uFontType3.h"

#include <cmath>

#include "core/PDFObjects.h"
#include "platform/gdiplus/Bitmap.h"

namespace vx {

namespace {

// Loads the glyph procedures of a Type 3 font and draws them through a painter supplied from
// outside. Loading records the matrix, box, resources and a stream per glyph name; a stream is
// decoded when its glyph is first asked for, and the result is kept. Render composes the glyph's
// matrix and hands it to the painter that a TType3PainterScope has installed; without a painter it
// draws nothing.
float NumberOr(TPDFObject* Item, float Default) {
  TPDFObject* v = Dereference(Item);
  return IsNumeric(v) && std::isfinite(v->NumValue()) ? v->NumValue() : Default;
}

}  // namespace

void TFontType3Parser::LoadFromPDFDict(TPDFDictionary* Dict) {
  FFontMatrix = IdentityMatrix;
  if (!Dict) return;
  FDocument = Dict->PDFDocument();
  if (TPDFArray* m = AsArray(Dict->FindValueByKeyName("FontMatrix", true)); m && m->ItemCount() == 6) {
    float* parts[] = {&FFontMatrix.a, &FFontMatrix.b, &FFontMatrix.c, &FFontMatrix.d, &FFontMatrix.e, &FFontMatrix.f};
    // An entry that is not a finite number keeps its identity value.
    for (int32_t i = 0; i < 6; ++i) *parts[i] = NumberOr(m->GetArrayItem(i), *parts[i]);
  }
  if (TPDFArray* b = AsArray(Dict->FindValueByKeyName("FontBBox", true)); b && b->ItemCount() >= 4) {
    FFontBBox.BoxLeft = NumberOr(b->GetArrayItem(0), 0);
    FFontBBox.BoxBottom = NumberOr(b->GetArrayItem(1), 0);
    FFontBBox.BoxRight = NumberOr(b->GetArrayItem(2), 0);
    FFontBBox.BoxTop = NumberOr(b->GetArrayItem(3), 0);
  }
  FResources = AsDictionary(Dict->FindValueByKeyName("Resources", true));
  if (TPDFDictionary* procs = AsDictionary(Dict->FindValueByKeyName("CharProcs", true))) {
    for (int32_t i = 0; i < procs->GetEntriesCount(); ++i) {
      const TPDFEntry e = procs->GetDictionaryEntry(i);
      if (!e.Key) continue;
      // A name whose value gives no stream is still recorded, so a lookup finds it, with nothing
      // to decode.
      TCharProc proc;
      // Streams are indirect objects: a direct value is no glyph procedure.
      if (IsReference(e.Value)) proc.Stream = AsStream(Dereference(e.Value));
      FCharProcs.try_emplace(e.Key->StrValue(), proc);  // the first of equal names holds
    }
  }
}

TFontType3Parser::TCharProc* TFontType3Parser::GlyphProcedure(const AnsiString& CharName) {
  auto it = FCharProcs.find(CharName);
  return it == FCharProcs.end() ? nullptr : Decoded(it->second, CharName);
}

TFontType3Parser::TCharProc* TFontType3Parser::Decoded(TCharProc& Proc, const AnsiString& CharName) {
  if (!Proc.Decoded) {
    // Set before decoding, so a stream that fails is reported once and not tried again.
    Proc.Decoded = true;
    if (Proc.Stream) {
      try {
        Proc.Content = Proc.Stream->Unfilter();
      } catch (const std::exception& e) {
        ShowError("Type 3 glyph procedure not read: " + CharName + ": " + e.what());
      }
    }
  }
  return &Proc;
}

TFontType3Parser::TCharProc* TFontType3Parser::GlyphProcedure(uint8_t Code, const AnsiString& CharName) {
  TCodeSlot& slot = FCodeSlots[Code];
  // The same code may come with another name later, so the name is compared too. A name that was
  // not found is remembered as a null Proc.
  if (!slot.Known || slot.Name != CharName) {
    slot.Known = true;
    slot.Name = CharName;
    auto it = FCharProcs.find(CharName);
    // The slot points into FCharProcs, so an entry must not be removed or moved while a slot
    // refers to it.
    slot.Proc = it == FCharProcs.end() ? nullptr : &it->second;
  }
  return slot.Proc ? Decoded(*slot.Proc, CharName) : nullptr;
}

namespace {

uint64_t Mix(uint64_t H, uint64_t V) { return H ^ (V + 0x9E3779B97F4A7C15ull + (H << 6) + (H >> 2)); }

uint64_t SizeHash(const TType3SizeKey& Key) {
  uint64_t h = reinterpret_cast<uintptr_t>(Key.Proc);
  for (uint32_t v : Key.Size) h = Mix(h, v);
  return h;
}

}  // namespace

size_t TType3KeyHash::operator()(const TType3SizeKey& Key) const { return size_t(SizeHash(Key)); }

size_t TType3KeyHash::operator()(const TType3RasterKey& Key) const {
  uint64_t h = SizeHash(Key.Glyph);
  // The cast to 32 bits comes before the widening: a PhaseY of -1 would otherwise fill the upper
  // half with ones and drown PhaseX.
  h = Mix(h, (uint64_t(uint32_t(Key.PhaseX)) << 32) | uint32_t(Key.PhaseY));
  h = Mix(h, (uint64_t(Key.Fill) << 32) | Key.Stroke);
  return size_t(h);
}

TType3GlyphRaster::TType3GlyphRaster() = default;
TType3GlyphRaster::~TType3GlyphRaster() = default;

TFontType3Rasterizer::TFontType3Rasterizer(AnsiString FontName, TFonts* Fonts)
    : TFontRasterizer(std::move(FontName)), FParser(Fonts) {}

TFontType3Rasterizer::~TFontType3Rasterizer() = default;

bool TFontType3Rasterizer::LoadFromPDFDict(TPDFDictionary* Dict) {
  FParser.LoadFromPDFDict(Dict);
  return true;
}

// The canvas is left alone, as the painter does the drawing. With a font matrix of 0.001, glyph x
// 500 becomes 0.5, then 500 + RX, and then goes through Mat.
void TFontType3Rasterizer::Render(TShapeCanvas& /*Canvas*/, float RX, float RY, const TPDFMatrix& Mat,
                                  const TFontCharInfo& FontChar) {
  if (!FPainter) return;
  // Mat maps thousandths of text space; the font matrix maps glyph space to text space.
  const TPDFMatrix glyph = MultiplyMatrix(MultiplyMatrix(FParser.FFontMatrix, MakeMatrix(1000, 0, 0, 1000, RX, RY)), Mat);
  FPainter(*this, FontChar, glyph);
}

// Within the budget nothing is dropped. Beyond it, the rasters all go at once, except those marked
// InProgress, and the ink boxes go with them.
void TFontType3Rasterizer::TrimGlyphCache() {
  if (FCachedPixels <= kCachePixelBudget) return;
  for (auto it = FGlyphCache.begin(); it != FGlyphCache.end();) {
    if (it->second.InProgress) {
      ++it;
    } else {
      it = FGlyphCache.erase(it);
    }
  }
  FCachedPixels = 0;
  FInkBoxes.clear();
}

// Installs Painter for the life of the scope and keeps the former one, so scopes can nest. Scopes
// on one font must end in reverse order, and the font must outlive them; a null Font makes the
// scope do nothing.
TType3PainterScope::TType3PainterScope(TFontType3Rasterizer* Font, TFontType3Rasterizer::TGlyphPainter Painter)
    : FFont(Font) {
  if (!FFont) return;
  FOuter = std::move(FFont->FPainter);
  FFont->FPainter = std::move(Painter);
}

TType3PainterScope::~TType3PainterScope() {
  if (FFont) FFont->FPainter = std::move(FOuter);
}

}  // namespace vx
