#include <algorithm>

#include "core/Numbers.h"
#include "core/uPDFParser.h"
#include "render/uColorSpaceManager.h"

namespace vx {

namespace {

struct TFamilyName {
  TPdfColorSpace Family;
  std::string_view Name;
};

constexpr TFamilyName kFamilies[] = {
    {TPdfColorSpace::csDeviceGray, "DeviceGray"}, {TPdfColorSpace::csDeviceRGB, "DeviceRGB"},
    {TPdfColorSpace::csDeviceCMYK, "DeviceCMYK"}, {TPdfColorSpace::csCalGray, "CalGray"},
    {TPdfColorSpace::csCalRGB, "CalRGB"},         {TPdfColorSpace::csLab, "Lab"},
    {TPdfColorSpace::csICCBased, "ICCBased"},     {TPdfColorSpace::csIndexed, "Indexed"},
    {TPdfColorSpace::csPattern, "Pattern"},       {TPdfColorSpace::csSeparation, "Separation"},
    {TPdfColorSpace::csDeviceN, "DeviceN"},
};

// The family of an ICC profile stream: /N components, else its /Alternate name, else RGB.
TPdfColorSpace ICCBasedFamily(TPDFStream* Profile) {
  TPDFDictionary* dict = Profile->Dictionary();
  if (!dict) return TPdfColorSpace::csDeviceRGB;
  TPDFObject* n = dict->FindValueByKeyName("N", true);
  if (IsNumeric(n)) {
    switch (RoundToInt(n->NumValue())) {
      case 1: return TPdfColorSpace::csDeviceGray;
      case 3: return TPdfColorSpace::csDeviceRGB;
      case 4: return TPdfColorSpace::csDeviceCMYK;
      default: return TPdfColorSpace::csUnknown;
    }
  }
  TPDFObject* alternate = dict->FindValueByKeyName("Alternate", true);
  if (IsName(alternate)) return TColorSpaceManager::NameToGenericColorSpace(alternate->StrValue()).ColorSpace;
  return TPdfColorSpace::csDeviceRGB;
}

}  // namespace

template <class T, class Make>
T* TColorSpaceManager::FindOrMake(std::vector<std::unique_ptr<T>>& Objects, TPdfColorSpace Family,
                                  const AnsiString& CS, Make&& make) {
  auto& named = FNamed[size_t(Family)];
  if (!CS.empty())
    if (auto found = named.find(CS); found != named.end()) return static_cast<T*>(found->second);
  Objects.push_back(make());
  T* made = Objects.back().get();
  if (!CS.empty()) named.emplace(CS, made);
  return made;
}

TColorSpaceManager::TColorSpaceManager(TPDFDocument* PDF, int32_t Nesting) : FPDFDocument(PDF), FNesting(Nesting) {}

TColorSpaceManager::~TColorSpaceManager() {
  FSeparationColors.clear();
  FLABColors.clear();
  FDeviceNColors.clear();
  FIndexedColors.clear();
  FPatternColors.clear();
}

TGenericColorSpace TColorSpaceManager::NameToGenericColorSpace(std::string_view Name) {
  if (!Name.empty() && Name[0] == '/') Name.remove_prefix(1);
  TGenericColorSpace result;
  if (Name == "DeviceRGB") result.ColorSpace = TPdfColorSpace::csDeviceRGB;
  else if (Name == "DeviceGray") result.ColorSpace = TPdfColorSpace::csDeviceGray;
  else if (Name == "DeviceCMYK") result.ColorSpace = TPdfColorSpace::csDeviceCMYK;
  else if (Name == "Pattern") result.ColorSpace = TPdfColorSpace::csPattern;
  return result;
}

AnsiString TColorSpaceManager::ColorSpaceName(TPdfColorSpace Family) {
  for (const auto& f : kFamilies)
    if (f.Family == Family) return AnsiString(f.Name);
  return AnsiString();
}

AnsiString TColorSpaceManager::GenericColorSpaceToName(const TGenericColorSpace& ColorSpace) {
  return ColorSpaceName(ColorSpace.ColorSpace);
}

TGenericColorSpace TColorSpaceManager::ParseColorSpaceArray(TPDFArray* ColorSpace, const AnsiString& CS) {
  TGenericColorSpace result;
  if (ColorSpace && CurrentNesting() < MaxNesting) {
    ++FActive;
    result = ParseFamily(ColorSpace, CS);
    --FActive;
  }
  if (result.ColorSpace == TPdfColorSpace::csUnknown) {
    result = TGenericColorSpace{TPdfColorSpace::csDeviceGray, nullptr};
    ShowError("Unable to parse color space array. Array: " + (ColorSpace ? ColorSpace->AsAnsiString() : AnsiString()) +
              "\rCS: " + CS);
  }
  return result;
}

TGenericColorSpace TColorSpaceManager::ParseFamily(TPDFArray* ColorSpace, const AnsiString& CS) {
  TGenericColorSpace result;
  TPDFObject* first = Dereference(ColorSpace->GetArrayItem(0));
  if (!IsName(first)) return result;
  const AnsiString& family = first->StrValue();
  TPDFDocument* pdf = FPDFDocument;
  const int32_t nesting = CurrentNesting();
  if (family == "Lab") {
    result = {TPdfColorSpace::csLab, FindOrMake(FLABColors, TPdfColorSpace::csLab, CS, [&] {
                return std::make_unique<TLABColor>(pdf, ColorSpace, CS);
              })};
  } else if (family == "Separation") {
    result = {TPdfColorSpace::csSeparation, FindOrMake(FSeparationColors, TPdfColorSpace::csSeparation, CS, [&] {
                return std::make_unique<TSeparationColor>(pdf, ColorSpace, CS);
              })};
  } else if (family == "Indexed") {
    result = {TPdfColorSpace::csIndexed, FindOrMake(FIndexedColors, TPdfColorSpace::csIndexed, CS, [&] {
                return std::make_unique<TIndexedColor>(pdf, ColorSpace, CS, nesting);
              })};
  } else if (family == "DeviceN") {
    result = {TPdfColorSpace::csDeviceN, FindOrMake(FDeviceNColors, TPdfColorSpace::csDeviceN, CS, [&] {
                return std::make_unique<TDeviceNColor>(pdf, ColorSpace, CS, nesting);
              })};
  } else if (family == "ICCBased") {
    if (TPDFStream* profile = AsStream(Dereference(ColorSpace->GetArrayItem(1))))
      result.ColorSpace = ICCBasedFamily(profile);
  } else if (family == "CalRGB" || family == "DeviceRGB") {
    result.ColorSpace = TPdfColorSpace::csDeviceRGB;
  } else if (family == "DeviceCMYK") {
    result.ColorSpace = TPdfColorSpace::csDeviceCMYK;
  } else if (family == "CalGray" || family == "DeviceGray") {
    result.ColorSpace = TPdfColorSpace::csDeviceGray;
  } else if (family == "Pattern") {
    result = ParsePattern(ColorSpace, CS);
  }
  return result;
}

TGenericColorSpace TColorSpaceManager::ParsePattern(TPDFArray* ColorSpace, const AnsiString& CS) {
  TGenericColorSpace result{TPdfColorSpace::csPattern, nullptr};
  auto& named = FNamed[size_t(TPdfColorSpace::csPattern)];
  if (!CS.empty())
    if (auto found = named.find(CS); found != named.end()) {
      result.CSObject = found->second;
      return result;
    }
  TPDFObject* baseItem = Dereference(ColorSpace->GetArrayItem(1));
  TGenericColorSpace base;
  if (IsName(baseItem)) base = NameToGenericColorSpace(baseItem->StrValue());
  else if (TPDFArray* array = AsArray(baseItem)) base = ParseColorSpaceArray(array, AnsiString());
  if (base.ColorSpace == TPdfColorSpace::csUnknown || base.ColorSpace == TPdfColorSpace::csPattern) return result;
  FPatternColors.push_back(std::make_unique<TPatternColor>(base, CS));
  result.CSObject = FPatternColors.back().get();
  if (!CS.empty()) named.emplace(CS, result.CSObject);
  return result;
}

TGenericColorSpace TColorSpaceManager::SelectColorSpace(std::string_view Name, TPDFDictionary* Resources) {
  TGenericColorSpace result = NameToGenericColorSpace(Name);
  if (result.ColorSpace != TPdfColorSpace::csUnknown) return result;
  TPDFDictionary* spaces = Resources ? AsDictionary(Resources->FindValueByKeyName("ColorSpace", true)) : nullptr;
  // A name may refer to another name: the chain is followed a bounded number of steps, so a
  // name that refers to itself ends.
  AnsiString current(Name);
  for (int32_t step = 0; spaces && step < MaxNameChain; ++step) {
    std::string_view key(current);
    if (!key.empty() && key[0] == '/') key.remove_prefix(1);
    const AnsiString decoded = key.find('#') == std::string_view::npos ? AnsiString(key) : DecodePDFName(key);
    TPDFObject* value = spaces->FindValueByKeyName(decoded, true);
    if (TPDFArray* array = AsArray(value)) return ParseColorSpaceArray(array, current);
    if (!IsName(value)) break;
    current = "/" + value->StrValue();
    result = NameToGenericColorSpace(current);
    if (result.ColorSpace != TPdfColorSpace::csUnknown) return result;
  }
  ShowError("ColorSpace Not Found : " + AnsiString(Name));
  return TGenericColorSpace{};
}

}  // namespace vx
