// The Separation colour space: one tint through a tint transform into an alternate space.
#pragma once

#include <cstdint>
#include <memory>

#include "core/uGlobals.h"
#include "render/GenericColorSpace.h"
#include "render/uPDFFunctions.h"

namespace vx {

class TPDFArray;
class TPDFDocument;

class TSeparationColor : public TColorSpaceObject {
 public:
  // Reads [/Separation name alternate tintTransform]; nothing is reported here.
  TSeparationColor(TPDFDocument* PDF, TPDFArray* Source, const AnsiString& AResName);
  ~TSeparationColor() override;

  // The tint's colour in the alternate space chosen by the number of values the tint transform
  // gives: 4 CMYK, 3 RGB or Lab, 1 gray. Opaque black when that fails (reported once).
  TARGBColorByte GetColor(float Input);

  TPDFDocument* FPDFDocument = nullptr;
  AnsiString FAlternate;
  AnsiString FSeparationName;
  std::unique_ptr<TPDFFunction> FTintTransform;
  AnsiString FResName;

 private:
  enum class TAlternateKind : uint8_t { Gray, RGB, CMYK, ICC, Lab, Other };
  TAlternateKind FKind = TAlternateKind::Other;
  bool FReported = false;
};

}  // namespace vx
