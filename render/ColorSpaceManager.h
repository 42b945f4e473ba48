// The colour-space manager: colour-space names and arrays to a family and its colour object.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/uGlobals.h"
#include "render/GenericColorSpace.h"

namespace vx {

class TPDFArray;
class TPDFDictionary;
class TPDFDocument;
class TLABColor;
class TSeparationColor;
class TDeviceNColor;
class TIndexedColor;
class TPatternColor;

class TColorSpaceManager {
 public:
  // Colour spaces nested in colour spaces (bases, alternates) at most, across the private
  // managers of the colour objects too.
  static constexpr int32_t MaxNesting = 8;
  // Names that refer to further names in the /ColorSpace resources, followed at most.
  static constexpr int32_t MaxNameChain = 16;

  // Nesting: how deep inside other colour spaces this manager's spaces lie (0 for a walk's or an
  // image's own manager).
  explicit TColorSpaceManager(TPDFDocument* PDF, int32_t Nesting = 0);
  ~TColorSpaceManager();
  TColorSpaceManager(const TColorSpaceManager&) = delete;
  TColorSpaceManager& operator=(const TColorSpaceManager&) = delete;

  // "DeviceRGB", "DeviceGray", "DeviceCMYK" and "Pattern", with or without a leading "/" and
  // compared exactly; anything else is csUnknown. No colour object.
  static TGenericColorSpace NameToGenericColorSpace(std::string_view Name);
  // The family's name; "" for csUnknown and values outside the families.
  static AnsiString GenericColorSpaceToName(const TGenericColorSpace& ColorSpace);
  static AnsiString ColorSpaceName(TPdfColorSpace Family);

  // The family and colour object of a colour-space array. CS is the resource name under which
  // the array was found, with its "/", or "" for an array without a name: colour objects are
  // found again by that name, and an array without one gets a new object. What cannot be parsed
  // gives csDeviceGray and "Unable to parse color space array. Array: ...".
  TGenericColorSpace ParseColorSpaceArray(TPDFArray* ColorSpace, const AnsiString& CS);

  // The colour space of a colour-space operand (a name with its "/"): a family name, or an entry
  // of the /ColorSpace dictionary of Resources (an array, or a name that is selected again).
  // Otherwise "ColorSpace Not Found : " and the name, and csUnknown.
  TGenericColorSpace SelectColorSpace(std::string_view Name, TPDFDictionary* Resources);

  TPDFDocument* PDFDocument() const { return FPDFDocument; }
  // The nesting of colour spaces being parsed right now (for the private managers of objects).
  int32_t CurrentNesting() const { return FNesting + FActive; }

  // Owned colour objects, in the order they were made; freed Separation, Lab, DeviceN, Indexed,
  // then pattern.
  std::vector<std::unique_ptr<TSeparationColor>> FSeparationColors;
  std::vector<std::unique_ptr<TLABColor>> FLABColors;
  std::vector<std::unique_ptr<TDeviceNColor>> FDeviceNColors;
  std::vector<std::unique_ptr<TIndexedColor>> FIndexedColors;
  std::vector<std::unique_ptr<TPatternColor>> FPatternColors;
  TPDFDocument* FPDFDocument;

 private:
  TGenericColorSpace ParseFamily(TPDFArray* ColorSpace, const AnsiString& CS);
  TGenericColorSpace ParsePattern(TPDFArray* ColorSpace, const AnsiString& CS);
  int32_t FNesting;
  int32_t FActive = 0;  // arrays being parsed by this manager
};

}  // namespace vx
