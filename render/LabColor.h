// The CIE L*a*b* colour space.
#pragma once

#include <cstdint>

#include "core/uGlobals.h"
#include "render/GenericColorSpace.h"

namespace vx {

class TPDFArray;
class TPDFDocument;

class TLABColor : public TColorSpaceObject {
 public:
  // Defaults only (white point 1 1 1, a* and b* in -100..100).
  TLABColor();
  // Reads [/Lab << /WhitePoint ... /BlackPoint ... /Range ... >>]; what is malformed is
  // reported and keeps its default.
  TLABColor(TPDFDocument* PDF, TPDFArray* Source, const AnsiString& AResName);

  // L*, a*, b* to opaque RGB bytes: a* and b* clamped to their ranges, through XYZ scaled by the
  // white point, with a square-root transfer.
  void GetColor(float A, float B, float C, uint8_t& Red, uint8_t& Green, uint8_t& Blue) const;
  TARGBColorByte GetColor(float A, float B, float C) const;

  TPDFDocument* FPDFDocument = nullptr;
  float FWhitePointX = 1, FWhitePointY = 1, FWhitePointZ = 1;
  float FBlackPointX = 0, FBlackPointY = 0, FBlackPointZ = 0;
  float FRangeAMin = -100, FRangeAMax = 100, FRangeBMin = -100, FRangeBMax = 100;
  AnsiString FResName;
  float FKR = 0, FKG = 0, FKB = 0;

 private:
  void ComputeFactors();
};

}  // namespace vx
