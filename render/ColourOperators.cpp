// Colour operators for the device families.
#include "platform/gdiplus/codecs/CmykPixels.h"
#include "render/ColorBytes.h"
#include "render/uRasterizer.h"

namespace vx {

namespace {

TARGBColorByte GrayColor(TTokenizer& Tokenizer, uint8_t Alpha) {
  const uint8_t g = FloatToByte(Tokenizer.PopSingle());
  return TARGBColorByte{Alpha, g, g, g};
}

TARGBColorByte RGBColor(TTokenizer& Tokenizer, uint8_t Alpha) {
  const uint8_t b = FloatToByte(Tokenizer.PopSingle());
  const uint8_t g = FloatToByte(Tokenizer.PopSingle());
  const uint8_t r = FloatToByte(Tokenizer.PopSingle());
  return TARGBColorByte{Alpha, r, g, b};
}

TARGBColorByte CMYKColor(TTokenizer& Tokenizer, uint8_t Alpha) {
  const uint8_t k = FloatToByte(Tokenizer.PopSingle());
  const uint8_t y = FloatToByte(Tokenizer.PopSingle());
  const uint8_t m = FloatToByte(Tokenizer.PopSingle());
  const uint8_t c = FloatToByte(Tokenizer.PopSingle());
  TARGBColorByte out{Alpha, 0, 0, 0};
  gdip::CmykToRgb(c, m, y, k, out.Red, out.Green, out.Blue);
  return out;
}

}  // namespace

void TPostScriptRasterizer::ColorOperator(TContentOperator Op, TContentWalk& Walk) {
  using enum TContentOperator;
  TTokenizer& tokenizer = Walk.Tokenizer;
  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  switch (Op) {
    case opg:
      gc.FillColorSpace.ColorSpace = TPdfColorSpace::csDeviceGray;
      gc.FillColor = GrayColor(tokenizer, gc.FillColor.Alpha);
      break;
    case opG:
      gc.StrokeColorSpace.ColorSpace = TPdfColorSpace::csDeviceGray;
      gc.StrokeColor = GrayColor(tokenizer, gc.StrokeColor.Alpha);
      break;
    case oprg:
      gc.FillColorSpace.ColorSpace = TPdfColorSpace::csDeviceRGB;
      gc.FillColor = RGBColor(tokenizer, gc.FillColor.Alpha);
      break;
    case opRG:
      gc.StrokeColorSpace.ColorSpace = TPdfColorSpace::csDeviceRGB;
      gc.StrokeColor = RGBColor(tokenizer, gc.StrokeColor.Alpha);
      break;
    case opk:
      gc.FillColorSpace.ColorSpace = TPdfColorSpace::csDeviceCMYK;
      gc.FillColor = CMYKColor(tokenizer, gc.FillColor.Alpha);
      break;
    case opK:
      gc.StrokeColorSpace.ColorSpace = TPdfColorSpace::csDeviceCMYK;
      gc.StrokeColor = CMYKColor(tokenizer, gc.StrokeColor.Alpha);
      break;
    case opcs:
    case opCS:
      tokenizer.PopNull();
      break;
    default:  // sc, SC, scn, SCN: the colour spaces that need the manager
      break;
  }
}

}  // namespace vx
