// A colour space as the graphics state and the image code carry it: a family and, for the
// families that need one, the colour object that converts its values.
#pragma once

#include "core/uGlobals.h"

namespace vx {

// Base of the colour objects (Lab, Separation, DeviceN, Indexed). The colour-space manager that
// makes one owns it; everything else only refers to it.
class TColorSpaceObject {
 public:
  virtual ~TColorSpaceObject() = default;

 protected:
  TColorSpaceObject() = default;
  TColorSpaceObject(const TColorSpaceObject&) = default;
  TColorSpaceObject& operator=(const TColorSpaceObject&) = default;
};

struct TGenericColorSpace {
  TPdfColorSpace ColorSpace = TPdfColorSpace::csUnknown;
  TColorSpaceObject* CSObject = nullptr;  // nil for gray, RGB, CMYK, pattern and unknown
};

}  // namespace vx
