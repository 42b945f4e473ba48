// The colours of a shading: its function evaluated at a parameter of the shading's axis and
// converted through the shading's colour space.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/uGlobals.h"
#include "render/GenericColorSpace.h"
#include "render/uPDFFunctions.h"

namespace vx {

class TShadingColor {
 public:
  // Functions: the shading's function, or one function per colour component; T0, T1: the domain
  // along the axis; Alpha: the alpha of every colour.
  TShadingColor(std::vector<std::unique_ptr<TPDFFunction>> Functions, TGenericColorSpace ColorSpace, float T0,
                float T1, uint8_t Alpha);

  // The functions of a "Function" value: one function, or an array of them (all or none).
  static std::vector<std::unique_ptr<TPDFFunction>> MakeFunctions(TPDFObject* Function);
  bool HasFunction() const { return !FFunctions.empty(); }

  // The colour at S (0 at the start of the axis, 1 at its end). A colour space without a
  // conversion gives white and "Shading error, Undefined Colorspace: " with its name.
  TARGBColorByte GetShadingColor(float S);
  // The colour the functions give at (X, Y) of a function-based shading's domain.
  TARGBColorByte GetColorAt(float X, float Y);

  // What one evaluation of the functions costs, in rough units of calculator operators.
  int64_t EvaluationCost() const { return FCost; }
  // Evaluations of one shading stop costing past this: from there on each colour asked for is
  // the last one made (reported once), so no function can keep a page drawing for long.
  static constexpr int64_t kMaxWork = int64_t(1) << 24;

 private:
  TARGBColorByte ColorOf(std::span<const float> In);

  std::vector<std::unique_ptr<TPDFFunction>> FFunctions;
  TGenericColorSpace FColorSpace;
  float FT0, FT1;
  uint8_t FAlpha;
  int64_t FCost = 1;
  int64_t FWork = 0;
  TARGBColorByte FLast{255, 255, 255, 255};
  std::array<float, TPDFFunction::MaxValues> FOut{};
  std::array<float, TPDFFunction::MaxValues> FPart{};
};

}  // namespace vx
