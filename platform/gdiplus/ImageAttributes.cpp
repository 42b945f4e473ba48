#include "platform/gdiplus/ImageAttributes.h"

#include <cmath>

namespace vx::gdip {

Status ImageAttributes::SetColorKey(const Color& low, const Color& high, ColorAdjustType type) {
  if (!ValidType(type)) return Report(InvalidParameter);
  keys_[type] = {true, low, high};
  return Ok;
}

Status ImageAttributes::ClearColorKey(ColorAdjustType type) {
  if (!ValidType(type)) return Report(InvalidParameter);
  keys_[type] = Key{};
  return Ok;
}

Status ImageAttributes::SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags flags, ColorAdjustType type) {
  if (matrix == nullptr || !ValidType(type) || flags < ColorMatrixFlagsDefault || flags > ColorMatrixFlagsAltGray)
    return Report(InvalidParameter);
  for (const auto& row : matrix->m)
    for (float v : row)
      if (!std::isfinite(v)) return Report(InvalidParameter);
  matrices_[type] = {true, *matrix};
  return Ok;
}

Status ImageAttributes::ClearColorMatrix(ColorAdjustType type) {
  if (!ValidType(type)) return Report(InvalidParameter);
  matrices_[type] = MatrixSetting{};
  return Ok;
}

Status ImageAttributes::Reset(ColorAdjustType type) {
  if (!ValidType(type)) return Report(InvalidParameter);
  keys_[type] = Key{};
  matrices_[type] = MatrixSetting{};
  return Ok;
}

const ImageAttributes::Key& ImageAttributes::BitmapKey() const {
  return keys_[ColorAdjustTypeBitmap].set ? keys_[ColorAdjustTypeBitmap] : keys_[ColorAdjustTypeDefault];
}

const ImageAttributes::MatrixSetting& ImageAttributes::BitmapMatrix() const {
  return matrices_[ColorAdjustTypeBitmap].set ? matrices_[ColorAdjustTypeBitmap]
                                              : matrices_[ColorAdjustTypeDefault];
}

}  // namespace vx::gdip
