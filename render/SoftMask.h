// A soft mask rendered for the whole drawing surface: one grey (the mask value in B, G and R,
// opaque) per pixel of the canvas it was made for, kept while the same mask stays in force.
#pragma once

#include <cstdint>
#include <memory>

#include "core/uPDFMatrix.h"
#include "render/uBlendModes.h"

namespace vx {

class TPDFDictionary;
namespace gdip {
class Bitmap;
}

// Sets a flag for its lifetime, then gives it back its value.
class TFlagScope {
 public:
  TFlagScope(bool& Flag, bool Value) : FFlag(Flag), FSaved(Flag) { Flag = Value; }
  ~TFlagScope() { FFlag = FSaved; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
  bool FSaved;
};

struct TSoftMaskImage {
  // What the mask was made from: the mask dictionary, its space, the device transformation and
  // the canvas size.
  TPDFDictionary* Dict = nullptr;
  TPDFMatrix MaskCTM;
  TPDFMatrix Device;
  int32_t Width = 0, Height = 0;
  std::unique_ptr<gdip::Bitmap> Bitmap;
  TPixelPlane Plane;
  TSoftMaskImage();
  ~TSoftMaskImage();
  // The part of the mask under Area (X, Y, W, H inside the canvas).
  TPixelPlane View(int32_t X, int32_t Y, int32_t W, int32_t H) const {
    return TPixelPlane{Plane.Row(Y) + 4 * int64_t(X), Plane.Stride, W, H};
  }
};

}  // namespace vx
