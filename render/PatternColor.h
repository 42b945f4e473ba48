// The underlying space of a pattern colour space [/Pattern base], in which the base colour of an
// uncoloured pattern is given.
#pragma once

#include "core/uGlobals.h"
#include "render/GenericColorSpace.h"

namespace vx {

class TPatternColor : public TColorSpaceObject {
 public:
  TPatternColor(TGenericColorSpace Base, AnsiString AResName) : FBaseColorSpace(Base), FResName(std::move(AResName)) {}

  TGenericColorSpace FBaseColorSpace;  // its object belongs to the same manager
  AnsiString FResName;
};

}  // namespace vx
