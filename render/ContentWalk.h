// The state of one content walk: a page, a form, a pattern cell, an appearance or a glyph
// procedure. The graphics state belongs to the rasterizer; everything here to the walk.
#pragma once

#include <string_view>

#include "core/uAnsiStringStack.h"
#include "core/uGlobals.h"
#include "core/uPDFMatrix.h"
#include "render/uTokenizer.h"

namespace vx {

class TPDFDictionary;
class TPDFArray;

struct TContentWalk {
  TContentWalk(std::string_view Data, const TPDFMatrix& CanvasMat) : Tokenizer(Data), CTM(CanvasMat) {
    AnsiStringStackTake(PendingArray, TTokenizer::ArrayCapacity);
  }
  ~TContentWalk() { AnsiStringStackGiveBack(PendingArray); }
  TContentWalk(const TContentWalk&) = delete;
  TContentWalk& operator=(const TContentWalk&) = delete;

  TTokenizer Tokenizer;  // its stack is the operand stack
  // The elements of the last "[" ... "]", apart from the operands.
  TAnsiStringStack PendingArray;
  TPDFMatrix CTM;  // the local CTM
  std::string_view Token;  // the current token
  TPointF SubpathStart{-1, -1};  // where the current subpath began (CTM-transformed)
  bool IsTransparencyGroup = false;
  TPDFDictionary* ResourcesDict = nullptr;
  TPDFArray* Annots = nullptr;
  bool Type3CharProcsStream = false;
};

}  // namespace vx
