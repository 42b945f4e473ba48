// The DeviceN colour space: several colorants through a tint transform into an alternate space.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/uGlobals.h"
#include "render/ColorSpaceManager.h"
#include "render/GenericColorSpace.h"
#include "render/uPDFFunctions.h"

namespace vx {

class TPDFArray;
class TPDFDocument;

class TDeviceNColor : public TColorSpaceObject {
 public:
  // Reads [/DeviceN names alternate tintTransform ...]. Nesting: that of the manager that makes
  // it; the alternate space is parsed one level deeper by a private manager.
  TDeviceNColor(TPDFDocument* PDF, TPDFArray* Source, const AnsiString& AResName, int32_t Nesting = 0);
  ~TDeviceNColor() override;

  // Colorant values to colour. Colorants that are all process colours (Cyan, Magenta, Yellow,
  // Black) convert as CMYK; otherwise the tint transform is evaluated into the alternate space
  // (the first colorant that is not a process colour is reported once).
  TARGBColorByte GetColor(std::span<const float> Components);
  TARGBColorByte GetColor(float Input) { return GetColor(std::span<const float>(&Input, 1)); }

  TPDFDocument* FPDFDocument = nullptr;
  std::unique_ptr<TColorSpaceManager> FColorSpaceManager;
  AnsiString FResName;
  std::vector<AnsiString> FComponentsNames;
  int32_t FComponentsCount = 0;
  TGenericColorSpace FAlternateSpace;
  std::unique_ptr<TPDFFunction> FTintTransform;

 private:
  enum class TColorant : uint8_t { Cyan, Magenta, Yellow, Black, Other };
  std::vector<TColorant> FColorants;  // per name
  bool FReported = false;
};

}  // namespace vx
