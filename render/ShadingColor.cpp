/*
 * Turns a shading's function into colours: the function objects are built from the dictionary
 * value, priced once at construction, then evaluated and converted through the colour space for
 * each colour asked for. Both public colour calls end in ColorOf, which keeps the running cost,
 * the last colour and the output buffers in the object. The work limit therefore spans all calls
 * made on one object, and calls on it must not overlap.
 */
#include "render/ShadingColor.h"

#include <algorithm>
#include <span>

#include "core/PDFObjects.h"

#include "render/ColorComponents.h"
#include "render/uColorSpaceManager.h"

namespace vx {

namespace {

// A rough cost of one evaluation: calculator programs by their length (they have no loops),
// sampled functions by the samples they interpolate, stitching by their costliest part.
int64_t CostOf(const TPDFFunction& F, int32_t Depth) {
  switch (F.FunctionType()) {
    case TPDFFunctionType::ftPostScript:
      return 1 + int64_t(F.FStream.size()) / 4;
    case TPDFFunctionType::ftSampled:
      // Each input doubles the samples to blend, up to 16: two inputs and three outputs cost (1 +
      // 3) << 2 = 16.
      return int64_t(1 + F.OutputCount()) << std::min(F.InputCount(), 4);
    case TPDFFunctionType::ftStitching: {
      int64_t most = 0;
      // The depth limit ends the recursion; a stitching function at that depth counts as 1.
      if (Depth < TPDFFunction::MaxNesting)
        for (int32_t i = 0; i < F.FuncCount(); ++i)
          if (const TPDFFunction* sub = F.SubFunction(i)) most = std::max(most, CostOf(*sub, Depth + 1));
      return 1 + most;
    }
    default:
      return 1 + F.OutputCount();
  }
}

}  // namespace

TShadingColor::TShadingColor(std::vector<std::unique_ptr<TPDFFunction>> Functions, TGenericColorSpace ColorSpace,
                             float T0, float T1, uint8_t Alpha)
    : FFunctions(std::move(Functions)), FColorSpace(ColorSpace), FT0(T0), FT1(T1), FAlpha(Alpha) {
  // Added to the initial 1, so even a shading without functions uses up the work limit. Entries
  // must not be null, which MakeFunctions ensures.
  for (const auto& f : FFunctions) FCost += CostOf(*f, 0);
}

std::vector<std::unique_ptr<TPDFFunction>> TShadingColor::MakeFunctions(TPDFObject* Function) {
  std::vector<std::unique_ptr<TPDFFunction>> result;
  Function = Dereference(Function);
  if (TPDFArray* list = AsArray(Function)) {
    // Each function fills one slot of FOut, which has MaxValues of them; a longer list would write
    // past its end.
    if (list->ItemCount() > TPDFFunction::MaxValues) return result;
    for (int32_t i = 0; i < list->ItemCount(); ++i) {
      std::unique_ptr<TPDFFunction> f = CreatePDFFunction(Dereference(list->GetArrayItem(i)));
      // A function's index is its colour component, so dropping just the failed one would shift
      // the rest.
      if (!f) return {};
      result.push_back(std::move(f));
    }
  } else if (Function) {
    if (std::unique_ptr<TPDFFunction> f = CreatePDFFunction(Function)) result.push_back(std::move(f));
  }
  return result;
}

TARGBColorByte TShadingColor::GetShadingColor(float S) {
  // With a domain of 2 to 4, S = 0.25 gives t = 2.5.
  const float t = FT0 + S * (FT1 - FT0);
  return ColorOf(std::span<const float>(&t, 1));
}

TARGBColorByte TShadingColor::GetColorAt(float X, float Y) {
  const float xy[2] = {X, Y};
  return ColorOf(xy);
}

TARGBColorByte TShadingColor::ColorOf(std::span<const float> in) {
  if (FWork > kMaxWork) return FLast;
  FWork += FCost;
  // The call that crosses the limit is still evaluated, and its colour is the one repeated. Later
  // calls return above, which keeps this to one message. At a cost of 17, call 986896 is the one
  // that crosses.
  if (FWork > kMaxWork) ShowError("Shading error: the function takes too long; the rest is drawn in one colour");
  // Components that no function writes must read as 0, not as the previous colour's values.
  FOut.fill(0);
  // A single function supplies all components; several supply one each, of which only the first
  // output is used.
  if (FFunctions.size() == 1) {
    FFunctions[0]->Evaluate(in, FOut);
  } else {
    for (size_t i = 0; i < FFunctions.size(); ++i) {
      FPart[0] = 0;
      FFunctions[i]->Evaluate(in, FPart);
      FOut[i] = FPart[0];
    }
  }
  TARGBColorByte c{255, 255, 255, 255};
  switch (FColorSpace.ColorSpace) {
    case TPdfColorSpace::csDeviceGray: case TPdfColorSpace::csDeviceRGB: case TPdfColorSpace::csDeviceCMYK:
    case TPdfColorSpace::csSeparation: case TPdfColorSpace::csIndexed: case TPdfColorSpace::csLab:
      c = ColorFromComponents(FColorSpace, FOut);
      break;
    // Calibrated spaces are converted as their device counterparts, without their calibration.
    case TPdfColorSpace::csCalGray:
      c = ColorFromComponents(TGenericColorSpace{TPdfColorSpace::csDeviceGray, nullptr}, FOut);
      break;
    case TPdfColorSpace::csCalRGB:
      c = ColorFromComponents(TGenericColorSpace{TPdfColorSpace::csDeviceRGB, nullptr}, FOut);
      break;
    case TPdfColorSpace::csDeviceN:
      // Without colorants the colour stays white.
      if (ColorComponentsCount(FColorSpace) > 0) c = ColorFromComponents(FColorSpace, FOut);
      break;
    default:
      ShowError("Shading error, Undefined Colorspace: " + TColorSpaceManager::GenericColorSpaceToName(FColorSpace));
      break;
  }
  c.Alpha = FAlpha;
  FLast = c;
  return c;
}

}  // namespace vx
