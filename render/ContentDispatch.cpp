// The operators whose handlers draw text, XObjects, inline images, glyph surfaces and
// annotations. Until a handler is present its operator takes its operands and
// draws nothing.
#include "render/uRasterizer.h"

namespace vx {

void TPostScriptRasterizer::TextOperator(TContentOperator Op, TContentWalk& Walk) {
  using enum TContentOperator;
  TTokenizer& tokenizer = Walk.Tokenizer;
  switch (Op) {
    case opTm:
      tokenizer.PopNull(6);
      break;
    case opDoubleQuote:
      tokenizer.PopNull(3);
      break;
    case opTf: case opTd: case opTD:
      tokenizer.PopNull(2);
      break;
    case opTz: case opTs: case opTr: case opTc: case opTw: case opTL: case opTj: case opQuote:
      tokenizer.PopNull();
      break;
    case opTJ:
      for (int32_t i = 0; i < Walk.PendingArray.Count; ++i) Walk.PendingArray.Entries[static_cast<size_t>(i)].clear();
      Walk.PendingArray.Count = 0;
      break;
    default:  // BT, ET, T*
      break;
  }
}

void TPostScriptRasterizer::SetUpGlyphSurface(TContentOperator Op, TContentWalk& Walk) {
  // Only the first d0 or d1 of a glyph procedure counts; a later one leaves its operands.
  if (FGlyphCreated) return;
  Walk.Tokenizer.PopNull(Op == TContentOperator::opd1 ? 6 : 2);
}

void TPostScriptRasterizer::RenderAnnotationList(TContentWalk& /*Walk*/) {}

}  // namespace vx
