// Colour operators: the device families set their family and colour; sc, scn and their stroke
// forms read a colour in the current space; cs and CS select a space.
#include "render/uColorSpaceManager.h"
#include "render/uRasterizer.h"

namespace vx {

void TPostScriptRasterizer::ColorOperator(TContentOperator Op, TContentWalk& Walk) {
  using enum TContentOperator;
  TTokenizer& tokenizer = Walk.Tokenizer;
  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  const bool stroke = Op == opRG || Op == opK || Op == opG || Op == opSC || Op == opSCN || Op == opCS;
  TGenericColorSpace& space = stroke ? gc.StrokeColorSpace : gc.FillColorSpace;
  TARGBColorByte& color = stroke ? gc.StrokeColor : gc.FillColor;
  TSharedAnsiString& pattern = stroke ? gc.StrokePattern.FName : gc.FillPattern.FName;
  switch (Op) {
    case opcs:
    case opCS:
      // The colour stays as it was until the next colour operator.
      space = FColorSpaceManager->SelectColorSpace(tokenizer.PopAnsiString(), Walk.ResourcesDict);
      return;
    case opg:
    case opG:
      // Only the family changes: the colour object of an earlier cs stays in the record.
      space.ColorSpace = TPdfColorSpace::csDeviceGray;
      break;
    case oprg:
    case opRG:
      space.ColorSpace = TPdfColorSpace::csDeviceRGB;
      break;
    case opk:
    case opK:
      space.ColorSpace = TPdfColorSpace::csDeviceCMYK;
      break;
    default:  // sc, scn, SC, SCN: the current space
      break;
  }
  AnsiString name;  // set for a pattern colour only
  color = LoadColorFromOperands(tokenizer, space, color, name);
  if (space.ColorSpace == TPdfColorSpace::csPattern) pattern = std::move(name);
}

}  // namespace vx
