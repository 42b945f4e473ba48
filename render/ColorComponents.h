// Colour values of a colour space to a colour: from an array, and from a content walk's operands.
#pragma once

#include <cstdint>
#include <span>

#include "core/uGlobals.h"
#include "render/GenericColorSpace.h"

namespace vx {

class TTokenizer;

// Values that one colour takes in the space: 1 gray, separation, indexed; 3 RGB, Lab; 4 CMYK;
// the colorants of a DeviceN space. 0 for the spaces that take none (pattern, unknown, and the
// calibrated and ICC families, which parsing maps onto the device ones).
int32_t ColorComponentsCount(const TGenericColorSpace& ColorSpace);

// The opaque colour of the values in the space (missing values read as 0); opaque black for a
// space without components.
TARGBColorByte ColorFromComponents(const TGenericColorSpace& ColorSpace, std::span<const float> Values);

// Pops the operands of one colour in ColorSpace from the walk's operand stack (the last operand
// on top) and returns the colour with Current's alpha. A pattern colour pops its name into
// PatternName and then, when they are there, the base colour's values in the pattern's
// underlying space (three RGB values without one). A space that takes no values pops nothing,
// reports "Cannot load Color source. Color space: " with the family's name and returns Current.
TARGBColorByte LoadColorFromOperands(TTokenizer& Operands, const TGenericColorSpace& ColorSpace,
                                     const TARGBColorByte& Current, AnsiString& PatternName);

}  // namespace vx
