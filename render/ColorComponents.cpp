#include <algorithm>
#include <array>

#include "render/ColorBytes.h"
#include "render/ColorComponents.h"
#include "render/uColorSpaceManager.h"
#include "render/uTokenizer.h"

namespace vx {

namespace {

// Values kept of one colour's operands; further DeviceN colorants are popped and dropped.
constexpr int32_t kMaxComponents = 32;

float ValueAt(std::span<const float> Values, size_t Index) { return Index < Values.size() ? Values[Index] : 0.0f; }

}  // namespace

int32_t ColorComponentsCount(const TGenericColorSpace& ColorSpace) {
  switch (ColorSpace.ColorSpace) {
    case TPdfColorSpace::csDeviceGray:
      return 1;
    case TPdfColorSpace::csDeviceRGB:
      return 3;
    case TPdfColorSpace::csDeviceCMYK:
      return 4;
    case TPdfColorSpace::csLab:
    case TPdfColorSpace::csSeparation:
    case TPdfColorSpace::csIndexed:
      if (!ColorSpace.CSObject) return 0;
      return ColorSpace.ColorSpace == TPdfColorSpace::csLab ? 3 : 1;
    case TPdfColorSpace::csDeviceN:
      return ColorSpace.CSObject ? static_cast<TDeviceNColor*>(ColorSpace.CSObject)->FComponentsCount : 0;
    default:
      return 0;
  }
}

TARGBColorByte ColorFromComponents(const TGenericColorSpace& ColorSpace, std::span<const float> Values) {
  // The objects are those the manager made for each family.
  TColorSpaceObject* object = ColorSpace.CSObject;
  switch (ColorSpace.ColorSpace) {
    case TPdfColorSpace::csDeviceGray: {
      const uint8_t g = FloatToByte(ValueAt(Values, 0));
      return OpaqueRGB(g, g, g);
    }
    case TPdfColorSpace::csDeviceRGB:
      return OpaqueRGB(FloatToByte(ValueAt(Values, 0)), FloatToByte(ValueAt(Values, 1)), FloatToByte(ValueAt(Values, 2)));
    case TPdfColorSpace::csDeviceCMYK:
      return CMYKToColor(FloatToByte(ValueAt(Values, 0)), FloatToByte(ValueAt(Values, 1)),
                         FloatToByte(ValueAt(Values, 2)), FloatToByte(ValueAt(Values, 3)));
    case TPdfColorSpace::csLab:
      if (object)
        return static_cast<TLABColor*>(object)->GetColor(ValueAt(Values, 0), ValueAt(Values, 1), ValueAt(Values, 2));
      break;
    case TPdfColorSpace::csSeparation:
      if (object) return static_cast<TSeparationColor*>(object)->GetColor(ValueAt(Values, 0));
      break;
    case TPdfColorSpace::csIndexed:
      if (object) return static_cast<TIndexedColor*>(object)->GetColor(ValueAt(Values, 0));
      break;
    case TPdfColorSpace::csDeviceN:
      if (object) return static_cast<TDeviceNColor*>(object)->GetColor(Values);
      break;
    default:
      break;
  }
  return OpaqueRGB(0, 0, 0);
}

namespace {

// Pops Count operands, the first operand becoming value 0; those past kMaxComponents are dropped.
// Operands that are not there read as 0 (Values starts zeroed), so only those on the stack are
// visited: a space with very many colorants costs no more than the operands it is given.
int32_t PopValues(TTokenizer& Operands, int32_t Count, std::array<float, kMaxComponents>& Values) {
  const int32_t present = std::min(Count, std::max(Operands.FStack.Count, 0));
  for (int32_t i = Count - 1; i >= Count - present; --i) {
    const float v = Operands.PopSingle();
    if (i < kMaxComponents) Values[size_t(i)] = v;
  }
  return std::min(Count, kMaxComponents);
}

}  // namespace

TARGBColorByte LoadColorFromOperands(TTokenizer& Operands, const TGenericColorSpace& ColorSpace,
                                     const TARGBColorByte& Current, AnsiString& PatternName) {
  std::array<float, kMaxComponents> values{};
  TARGBColorByte result{255, 0, 0, 0};
  if (ColorSpace.ColorSpace == TPdfColorSpace::csPattern) {
    PatternName = Operands.PopAnsiString();
    // The base colour of an uncoloured pattern, in the pattern's underlying space when it has one.
    const auto* pattern = static_cast<TPatternColor*>(ColorSpace.CSObject);
    const int32_t count = pattern ? ColorComponentsCount(pattern->FBaseColorSpace) : 3;
    if (count > 0 && Operands.FStack.Count >= count) {
      const int32_t held = PopValues(Operands, count, values);
      const std::span<const float> popped(values.data(), size_t(held));
      result = pattern ? ColorFromComponents(pattern->FBaseColorSpace, popped)
                       : ColorFromComponents(TGenericColorSpace{TPdfColorSpace::csDeviceRGB, nullptr}, popped);
    }
  } else {
    const int32_t count = ColorComponentsCount(ColorSpace);
    if (count == 0) {
      ShowError("Cannot load Color source. Color space: " + TColorSpaceManager::GenericColorSpaceToName(ColorSpace));
      return Current;
    }
    const int32_t held = PopValues(Operands, count, values);
    result = ColorFromComponents(ColorSpace, std::span<const float>(values.data(), size_t(held)));
  }
  result.Alpha = Current.Alpha;
  return result;
}

}  // namespace vx
