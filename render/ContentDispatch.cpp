// The operators whose handlers draw XObjects, inline images, shadings, patterns, glyph
// surfaces and annotations (text: TextOperators.cpp). Until a handler is present its operator takes its operands and
// draws nothing.
#include "render/InlineImageSkip.h"
#include "render/uRasterizer.h"

namespace vx {

void TPostScriptRasterizer::InvokeXObject(TContentWalk& /*Walk*/, const AnsiString& /*Name*/) {}

void TPostScriptRasterizer::InlineImage(TContentWalk& Walk) {
  // Read and dropped; the EI that ends it is the walk's next token.
  SkipInlineImage(Walk.Tokenizer);
}

void TPostScriptRasterizer::PaintShading(TContentWalk& /*Walk*/, const AnsiString& /*Name*/) {}

bool TPostScriptRasterizer::ApplyPattern(TContentWalk& /*Walk*/, const AnsiString& /*Name*/) { return false; }

void TPostScriptRasterizer::SetUpGlyphSurface(TContentOperator Op, TContentWalk& Walk) {
  // Only the first d0 or d1 of a glyph procedure counts; a later one leaves its operands.
  if (FGlyphCreated) return;
  Walk.Tokenizer.PopNull(Op == TContentOperator::opd1 ? 6 : 2);
}

void TPostScriptRasterizer::RenderAnnotationList(TContentWalk& /*Walk*/) {}

}  // namespace vx
