// The operators whose handlers draw glyph surfaces (text, XObjects, inline
// images, shadings, patterns and annotations have files of their own). Until a handler is present its
// operator takes its operands and draws nothing.
#include "render/uRasterizer.h"

namespace vx {

void TPostScriptRasterizer::SetUpGlyphSurface(TContentOperator Op, TContentWalk& Walk) {
  // Only the first d0 or d1 of a glyph procedure counts; a later one leaves its operands.
  if (FGlyphCreated) return;
  Walk.Tokenizer.PopNull(Op == TContentOperator::opd1 ? 6 : 2);
  // The surface is the back end the glyph is drawn on (Type3Glyphs.cpp); the box sized it.
  FGlyphCreated = true;
}

}  // namespace vx
