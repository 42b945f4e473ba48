#include <algorithm>
#include <array>
#include <string>

#include "core/uPDFParser.h"
#include "render/ColorBytes.h"
#include "render/ColorComponents.h"
#include "render/DeviceNColor.h"

namespace vx {

TDeviceNColor::TDeviceNColor(TPDFDocument* PDF, TPDFArray* Source, const AnsiString& AResName, int32_t Nesting)
    : FPDFDocument(PDF), FColorSpaceManager(std::make_unique<TColorSpaceManager>(PDF, Nesting)), FResName(AResName) {
  if (!Source || Source->ItemCount() <= 2) {
    ShowError("Invalid number of entries in DeviceN color space. Name: " + AResName);
    return;
  }
  if (TPDFArray* names = AsArray(Dereference(Source->GetArrayItem(1)))) {
    FComponentsCount = names->ItemCount();
    for (int32_t i = 0; i < FComponentsCount; ++i) {
      TPDFObject* name = names->GetArrayItem(i);
      FComponentsNames.push_back(IsName(name) ? name->StrValue() : AnsiString());
    }
  } else {
    ShowError("Cannot found components names in DeviceN color space. Name: " + AResName);
  }
  for (const AnsiString& name : FComponentsNames)
    FColorants.push_back(name == "Cyan"      ? TColorant::Cyan
                         : name == "Magenta" ? TColorant::Magenta
                         : name == "Yellow"  ? TColorant::Yellow
                         : name == "Black"   ? TColorant::Black
                                             : TColorant::Other);

  TPDFObject* alternate = Dereference(Source->GetArrayItem(2));
  if (TPDFArray* array = AsArray(alternate)) FAlternateSpace = FColorSpaceManager->ParseColorSpaceArray(array, AnsiString());
  else if (IsName(alternate)) FAlternateSpace = TColorSpaceManager::NameToGenericColorSpace(alternate->StrValue());
  if (FAlternateSpace.ColorSpace == TPdfColorSpace::csUnknown)
    ShowError("Cannot found Alternate colorspace in DeviceN color space. Name: " + AResName);

  if (TPDFObject* function = Dereference(Source->GetArrayItem(3))) FTintTransform = CreatePDFFunction(function);
  if (!FTintTransform) ShowError("Cannot found Tint transformation function in DeviceN color space. Name: " + AResName);
}

TDeviceNColor::~TDeviceNColor() {
  FColorSpaceManager.reset();
  FTintTransform.reset();
}

TARGBColorByte TDeviceNColor::GetColor(std::span<const float> Components) {
  uint8_t cmyk[4] = {0, 0, 0, 0};
  int32_t matched = 0;
  int32_t other = -1;  // the first colorant that is not a process colour
  const int32_t n = std::min<int32_t>(int32_t(Components.size()), FComponentsCount);
  for (int32_t i = 0; i < n; ++i) {
    const TColorant c = FColorants[size_t(i)];
    if (c == TColorant::Other) {
      if (other < 0) other = i;
      continue;
    }
    cmyk[int(c)] = FloatToByte(Components[size_t(i)]);
    ++matched;
  }
  if (other >= 0) {
    if (!FReported)
      ShowError("Unknown component type for DeviceN color space. Name: " + FResName + "\rComponent: " +
                FComponentsNames[size_t(other)] + "\rComponentsCount: " + std::to_string(FComponentsCount) +
                "\rAlternateSpace: " + TColorSpaceManager::GenericColorSpaceToName(FAlternateSpace));
    FReported = true;
    // Spot colorants: what the tint transform makes of them in the alternate space.
    if (FTintTransform && ColorComponentsCount(FAlternateSpace) > 0) {
      std::array<float, TPDFFunction::MaxValues> out;
      const int32_t count = FTintTransform->Evaluate(Components.first(size_t(n)), out);
      return ColorFromComponents(FAlternateSpace, std::span<const float>(out.data(), size_t(count)));
    }
  }
  if (matched == 0) return OpaqueRGB(0, 0, 0);
  return CMYKToColor(cmyk[0], cmyk[1], cmyk[2], cmyk[3]);
}

}  // namespace vx
