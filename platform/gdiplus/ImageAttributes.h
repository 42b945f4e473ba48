// How images are adjusted while drawn: a colour key (pixels whose red, green and blue all lie in
// [low, high] are not drawn) and a 5 x 5 colour matrix on straight colours scaled to 0..1,
// applied as the row vector (r, g, b, a, 1) times the matrix.
#pragma once

#include <array>
#include <memory>

#include "platform/gdiplus/GdiPlusEnums.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/LastStatus.h"

namespace vx::gdip {

struct ColorMatrix {
  float m[5][5];
};

class ImageAttributes : public LastStatus {
 public:
  ImageAttributes() = default;
  ImageAttributes(const ImageAttributes&) = default;

  std::unique_ptr<ImageAttributes> Clone() const { return std::make_unique<ImageAttributes>(*this); }

  Status SetColorKey(const Color& low, const Color& high, ColorAdjustType type = ColorAdjustTypeDefault);
  Status ClearColorKey(ColorAdjustType type = ColorAdjustTypeDefault);
  Status SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags flags = ColorMatrixFlagsDefault,
                        ColorAdjustType type = ColorAdjustTypeDefault);
  Status ClearColorMatrix(ColorAdjustType type = ColorAdjustTypeDefault);
  Status Reset(ColorAdjustType type = ColorAdjustTypeDefault);

  // What applies to bitmaps: their own setting, else the default one.
  struct Key {
    bool set = false;
    Color low, high;
  };
  struct MatrixSetting {
    bool set = false;
    ColorMatrix matrix{};
  };
  const Key& BitmapKey() const;
  const MatrixSetting& BitmapMatrix() const;

 private:
  static bool ValidType(ColorAdjustType t) { return t >= ColorAdjustTypeDefault && t < ColorAdjustTypeCount; }

  std::array<Key, ColorAdjustTypeCount> keys_{};
  std::array<MatrixSetting, ColorAdjustTypeCount> matrices_{};
};

}  // namespace vx::gdip
