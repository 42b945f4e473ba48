#include <array>

#include "core/uPDFParser.h"
#include "render/ColorBytes.h"
#include "render/LabColor.h"
#include "render/SeparationColor.h"

namespace vx {

TSeparationColor::TSeparationColor(TPDFDocument* PDF, TPDFArray* Source, const AnsiString& AResName)
    : FPDFDocument(PDF), FResName(AResName) {
  if (!Source) return;
  if (TPDFObject* name = Dereference(Source->GetArrayItem(1)); IsName(name)) FSeparationName = name->StrValue();
  TPDFObject* alternate = Dereference(Source->GetArrayItem(2));
  if (IsName(alternate)) {
    FAlternate = alternate->StrValue();
  } else if (TPDFArray* array = AsArray(alternate)) {
    if (TPDFObject* family = array->GetArrayItem(0); IsName(family)) {
      FAlternate = family->StrValue();
      if (FAlternate == "ICCBased")
        if (TPDFStream* profile = AsStream(Dereference(array->GetArrayItem(1))))
          if (TPDFDictionary* dict = profile->Dictionary())
            if (TPDFObject* alt = dict->FindValueByKeyName("Alternate", true); IsName(alt)) FAlternate = alt->StrValue();
    }
  }
  if (TPDFObject* function = Dereference(Source->GetArrayItem(3))) FTintTransform = CreatePDFFunction(function);

  if (FAlternate == "DeviceGray" || FAlternate == "CalGray") FKind = TAlternateKind::Gray;
  else if (FAlternate == "DeviceRGB" || FAlternate == "CalRGB") FKind = TAlternateKind::RGB;
  else if (FAlternate == "DeviceCMYK") FKind = TAlternateKind::CMYK;
  else if (FAlternate == "ICCBased") FKind = TAlternateKind::ICC;
  else if (FAlternate == "Lab") FKind = TAlternateKind::Lab;
}

TSeparationColor::~TSeparationColor() = default;

TARGBColorByte TSeparationColor::GetColor(float Input) {
  if (!FTintTransform) {
    if (!FReported) ShowError("Tint transform function not assigned in color separation");
    FReported = true;
    return OpaqueRGB(0, 0, 0);
  }
  // The row is chosen by the values the transform gave (a stitching transform without a /Range
  // gives those of its sub-function).
  std::array<float, TPDFFunction::MaxValues> out;
  const int32_t n = FTintTransform->Evaluate(std::span<const float>(&Input, 1), out);
  const bool cmyk = FKind == TAlternateKind::CMYK || FKind == TAlternateKind::ICC;
  const bool rgb = FKind == TAlternateKind::RGB || FKind == TAlternateKind::ICC;
  if (n == 4 && cmyk) return CMYKToColor(FloatToByte(out[0]), FloatToByte(out[1]), FloatToByte(out[2]), FloatToByte(out[3]));
  if (n == 3 && rgb) return OpaqueRGB(FloatToByte(out[0]), FloatToByte(out[1]), FloatToByte(out[2]));
  if (n == 1 && FKind == TAlternateKind::Gray) {
    const uint8_t g = FloatToByte(out[0]);
    return OpaqueRGB(g, g, g);
  }
  if (n == 3 && FKind == TAlternateKind::Lab) {
    static const TLABColor kDefaultLab;
    return kDefaultLab.GetColor(out[0], out[1], out[2]);
  }
  if (!FReported) ShowError("Unknown Separation Color mode:\rAlternate: " + FAlternate);
  FReported = true;
  return OpaqueRGB(0, 0, 0);
}

}  // namespace vx
