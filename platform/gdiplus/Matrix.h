// Affine transforms: the layer's double-precision Affine and the Matrix object of the model.
// A point (x, y) maps to (m11 x + m21 y + dx, m12 x + m22 y + dy); m11, m12, m21, m22, dx, dy
// are a, b, c, d, e, f of a PDF matrix and xx, yx, xy, yy, x0, y0 of a cairo matrix.
#pragma once

#include <cmath>

#include "platform/gdiplus/GdiPlusEnums.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/LastStatus.h"

namespace vx::gdip {

struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static constexpr Affine Identity() { return {}; }
  static constexpr Affine Translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static constexpr Affine Scaling(double x, double y) { return {x, 0, 0, y, 0, 0}; }
  // Degrees; positive angles turn the x axis towards the y axis.
  static Affine Rotation(double degrees);

  double Det() const { return a * d - b * c; }
  bool IsFinite() const {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
           std::isfinite(e) && std::isfinite(f);
  }
  // Invertible well enough that neither we nor cairo get infinities from the inverse.
  bool IsInvertible() const;
  bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
  // Only valid when IsInvertible().
  Affine Inverse() const;

  void Apply(double& x, double& y) const {
    double nx = a * x + c * y + e;
    y = b * x + d * y + f;
    x = nx;
  }
  void ApplyVector(double& x, double& y) const {
    double nx = a * x + c * y;
    y = b * x + d * y;
    x = nx;
  }
  bool operator==(const Affine&) const = default;
};

// `first`, then `second`.
Affine Then(const Affine& first, const Affine& second);
// `m` combined with `n`: n before m for MatrixOrderPrepend, after it for MatrixOrderAppend.
inline Affine Combine(const Affine& m, const Affine& n, MatrixOrder order) {
  return order == MatrixOrderPrepend ? Then(n, m) : Then(m, n);
}

class Matrix : public LastStatus {
 public:
  Matrix() = default;
  Matrix(float m11, float m12, float m21, float m22, float dx, float dy)
      : m_{m11, m12, m21, m22, dx, dy} {}
  explicit Matrix(const Affine& m) : m_(m) {}

  Status GetElements(float* m) const;
  Status SetElements(float m11, float m12, float m21, float m22, float dx, float dy);
  float OffsetX() const { return float(m_.e); }
  float OffsetY() const { return float(m_.f); }
  Status Reset();

  Status Multiply(const Matrix* other, MatrixOrder order = MatrixOrderPrepend);
  Status Translate(float dx, float dy, MatrixOrder order = MatrixOrderPrepend);
  Status Scale(float sx, float sy, MatrixOrder order = MatrixOrderPrepend);
  Status Rotate(float degrees, MatrixOrder order = MatrixOrderPrepend);
  // InvalidParameter (and no change) when the matrix cannot be inverted.
  Status Invert();
  bool IsInvertible() const { return m_.IsInvertible(); }
  bool IsIdentity() const { return m_.IsIdentity(); }
  bool Equals(const Matrix* other) const { return other != nullptr && m_ == other->m_; }

  Status TransformPoints(PointF* points, int32_t count = 1) const;
  Status TransformVectors(PointF* points, int32_t count = 1) const;

  const Affine& Value() const { return m_; }

 private:
  Affine m_;
};

}  // namespace vx::gdip
