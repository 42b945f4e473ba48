// The walk over one content stream: tokens become operands until an operator takes them.
#include <string>

#include "core/Numbers.h"
#include "render/uGDIPDrawing.h"
#include "render/uRasterizer.h"

namespace vx {

namespace {

// Makes Walk the rasterizer's current walk for its lifetime.
class TCurrentWalkScope {
 public:
  TCurrentWalkScope(TContentWalk*& Slot, TContentWalk& Walk) : FSlot(Slot), FOuter(Slot) { FSlot = &Walk; }
  ~TCurrentWalkScope() { FSlot = FOuter; }
  TCurrentWalkScope(const TCurrentWalkScope&) = delete;
  TCurrentWalkScope& operator=(const TCurrentWalkScope&) = delete;

 private:
  TContentWalk*& FSlot;
  TContentWalk* FOuter;
};

}  // namespace

void TPostScriptRasterizer::ProcessData(std::string_view Data, bool IsTransparencyGroup, TPDFDictionary* ResourcesDict,
                                        const TPDFMatrix& CanvasMat, TPDFArray* Annots, bool Type3CharProcsStream) {
  TWalkGuard::TEntry nesting = FWalkGuard->Enter(nullptr);
  if (!nesting) {
    ShowError("Content nested too deeply: drawing skipped");
    return;
  }
  if (Data.empty()) ShowError("ProcessData Alert: No data to render!");

  TContentWalk walk(Data, CanvasMat);
  walk.IsTransparencyGroup = IsTransparencyGroup;
  walk.ResourcesDict = ResourcesDict;
  walk.Annots = Annots;
  walk.Type3CharProcsStream = Type3CharProcsStream;
  TCurrentWalkScope current(FWalk, walk);
  // Annotations are drawn inside the clip the walk starts with.
  const bool annotations = Annots && FRasterizerMode == TRasterizerMode::rmRendering;
  std::shared_ptr<const TGPRegion> startClip;
  if (annotations && CanDraw(walk)) startClip = FGDIPRendering->GetCurrentClipRegion();
  // The walk can restore only the states it saved itself.
  const int32_t depthAtStart = FGraphicsConfigurationStack.Depth();
  TGraphicsWalkScope states(FGraphicsConfigurationStack);

  RunWalk(walk);
  ReportLeftOperands(walk);
  CloseLeftStates(walk, depthAtStart);
  if (annotations) RenderAnnotationList(walk, CanvasMat, startClip);
}

void TPostScriptRasterizer::RunWalk(TContentWalk& Walk) {
  TTokenizer& tokenizer = Walk.Tokenizer;
  for (;;) {
    Walk.Token = tokenizer.NextToken();
    if (Walk.Token.empty()) break;  // the end of the data
    TContentOperator op = LookupContentOperator(Walk.Token, Walk.Type3CharProcsStream);
    if (op == TContentOperator::opNone) {
      tokenizer.PushLastToken();
    } else {
      ExecuteOperator(op, Walk);
    }
  }
}

void TPostScriptRasterizer::ReportLeftOperands(TContentWalk& Walk) {
  TAnsiStringStack& stack = Walk.Tokenizer.FStack;
  if (stack.Count <= 0) return;
  // The values are listed up to a limit, so that a page of stray operands gives a readable report.
  constexpr int32_t kListed = 1000;
  AnsiString msg = "Stack not empty\r\nItems: " + std::to_string(stack.Count) + "\rValues: ";
  for (int32_t i = stack.Count - 1; i >= 0 && i >= stack.Count - kListed; --i) {
    msg += stack.Entries[static_cast<size_t>(i)];
    msg += '\r';
  }
  if (stack.Count > kListed) msg += "...\r";
  ShowError(msg);
}

void TPostScriptRasterizer::CloseLeftStates(TContentWalk& Walk, int32_t Depth) {
  while (FGraphicsConfigurationStack.Depth() > Depth) PopGraphicsConfiguration(Walk);
}

bool TPostScriptRasterizer::CanDraw(const TContentWalk& Walk) const {
  // A glyph procedure has no surface before its d0 or d1.
  return FGDIPRendering && (!Walk.Type3CharProcsStream || FGlyphCreated);
}

void TPostScriptRasterizer::ExecuteOperator(TContentOperator Op, TContentWalk& Walk) {
  using enum TContentOperator;
  TTokenizer& tokenizer = Walk.Tokenizer;
  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  switch (Op) {
    case opd0:
    case opd1:
      SetUpGlyphSurface(Op, Walk);
      break;
    case opq:
      PushGraphicsConfiguration(Walk);
      break;
    case opQ:
      PopGraphicsConfiguration(Walk);
      break;
    case opcm: {
      TPDFMatrix m = tokenizer.PopMatrix();
      Walk.CTM = MultiplyMatrix(m, Walk.CTM);
      gc.CTM = Walk.CTM;
      break;
    }
    case opgs:
      ApplyExtGState(Walk, tokenizer.PopAnsiString());
      break;
    case opDo:
      InvokeXObject(Walk, tokenizer.PopAnsiString());
      break;
    case oprg: case opRG: case opk: case opK: case opsc: case opSC: case opscn: case opSCN:
    case opcs: case opCS: case opg: case opG:
      ColorOperator(Op, Walk);
      break;
    case opw:
      gc.LineWidth = tokenizer.PopSingle();
      break;
    case opj:
      gc.LineJoin = RoundToInt(tokenizer.PopSingle());
      break;
    case opJ:
      gc.LineCap = RoundToInt(tokenizer.PopSingle());
      break;
    case opd:
      SetDash(Walk);
      break;
    case opm: case opl: case oph: case opre: case opc: case opv: case opy:
      PathOperator(Op, Walk);
      break;
    case opS: case ops: case opf: case opF: case opfStar: case opB: case opBStar: case opb: case opbStar:
    case opn: case opW: case opWStar:
      PaintOperator(Op, Walk);
      break;
    case opTf: case opBT: case opET: case opTm: case opTd: case opTD: case opTStar: case opTz: case opTs:
    case opTr: case opTc: case opTw: case opTL: case opTj: case opQuote: case opDoubleQuote: case opTJ:
      TextOperator(Op, Walk);
      break;
    case opArray:
      tokenizer.LoadArray(Walk.PendingArray);
      break;
    case opBI:
      InlineImage(Walk);
      break;
    case opsh:
      PaintShading(Walk, tokenizer.PopAnsiString());
      break;
    case opBX: case opEX: case opEI: case opEMC:
      break;  // compatibility sections have no effect; EI closes an inline image already read
    case opM:
      gc.MiterLimit = tokenizer.PopSingle();
      break;
    case opi:
      gc.Flatness = tokenizer.PopSingle();
      break;
    case opri:
      gc.RenderingIntent = tokenizer.PopAnsiString();
      break;
    case opMP: case opBMC:
      tokenizer.PopNull();
      break;
    case opDP:
      tokenizer.PopNull(2);
      break;
    case opBDC:
      BeginMarkedContentWithProperties(Walk);
      break;
    case opNone:
      break;
  }
}

}  // namespace vx
