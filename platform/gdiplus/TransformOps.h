// The transform methods shared by graphics, pens and brushes. The owner provides
// TransformValue(), SetTransformValue(Affine) (which refuses non-invertible matrices) and
// Report(Status), and befriends this template.
#pragma once

#include "platform/gdiplus/GdiPlusEnums.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/Matrix.h"

namespace vx::gdip {

template <class Owner>
class TransformOps {
 public:
  Status SetTransform(const Matrix* matrix) {
    if (matrix == nullptr) return self().Report(InvalidParameter);
    return self().SetTransformValue(matrix->Value());
  }
  Status GetTransform(Matrix* matrix) const {
    if (matrix == nullptr) return self().Report(InvalidParameter);
    *matrix = Matrix(self().TransformValue());
    return Ok;
  }
  Status ResetTransform() { return self().SetTransformValue(Affine::Identity()); }
  Status MultiplyTransform(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend) {
    if (matrix == nullptr) return self().Report(InvalidParameter);
    return Apply(matrix->Value(), order);
  }
  Status TranslateTransform(float dx, float dy, MatrixOrder order = MatrixOrderPrepend) {
    return Apply(Affine::Translation(dx, dy), order);
  }
  Status ScaleTransform(float sx, float sy, MatrixOrder order = MatrixOrderPrepend) {
    return Apply(Affine::Scaling(sx, sy), order);
  }
  Status RotateTransform(float degrees, MatrixOrder order = MatrixOrderPrepend) {
    return Apply(Affine::Rotation(degrees), order);
  }

 protected:
  TransformOps() = default;

 private:
  Owner& self() { return static_cast<Owner&>(*this); }
  const Owner& self() const { return static_cast<const Owner&>(*this); }
  Status Apply(const Affine& m, MatrixOrder order) {
    return self().SetTransformValue(Combine(self().TransformValue(), m, order));
  }
};

}  // namespace vx::gdip
