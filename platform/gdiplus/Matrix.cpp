#include "platform/gdiplus/Matrix.h"

#include <numbers>

namespace vx::gdip {

Affine Affine::Rotation(double degrees) {
  double r = std::fmod(degrees, 360.0) * std::numbers::pi / 180.0;
  double s = std::sin(r), c = std::cos(r);
  // Exact values at the quarter turns.
  double q = std::fmod(degrees, 90.0);
  if (q == 0) {
    s = std::round(s);
    c = std::round(c);
  }
  return {c, s, -s, c, 0, 0};
}

bool Affine::IsInvertible() const {
  if (!IsFinite()) return false;
  double det = Det();
  if (!std::isfinite(det) || std::abs(det) < 1e-12) return false;
  return Inverse().IsFinite();
}

Affine Affine::Inverse() const {
  double det = Det();
  Affine r;
  r.a = d / det;
  r.b = -b / det;
  r.c = -c / det;
  r.d = a / det;
  r.e = -(e * r.a + f * r.c);
  r.f = -(e * r.b + f * r.d);
  return r;
}

Affine Then(const Affine& m, const Affine& n) {
  Affine r;
  r.a = m.a * n.a + m.b * n.c;
  r.b = m.a * n.b + m.b * n.d;
  r.c = m.c * n.a + m.d * n.c;
  r.d = m.c * n.b + m.d * n.d;
  r.e = m.e * n.a + m.f * n.c + n.e;
  r.f = m.e * n.b + m.f * n.d + n.f;
  return r;
}

Status Matrix::GetElements(float* m) const {
  if (m == nullptr) return Report(InvalidParameter);
  m[0] = float(m_.a);
  m[1] = float(m_.b);
  m[2] = float(m_.c);
  m[3] = float(m_.d);
  m[4] = float(m_.e);
  m[5] = float(m_.f);
  return Ok;
}

Status Matrix::SetElements(float m11, float m12, float m21, float m22, float dx, float dy) {
  m_ = {m11, m12, m21, m22, dx, dy};
  return Ok;
}

Status Matrix::Reset() {
  m_ = Affine::Identity();
  return Ok;
}

Status Matrix::Multiply(const Matrix* other, MatrixOrder order) {
  if (other == nullptr) return Report(InvalidParameter);
  m_ = Combine(m_, other->m_, order);
  return Ok;
}

Status Matrix::Translate(float dx, float dy, MatrixOrder order) {
  m_ = Combine(m_, Affine::Translation(dx, dy), order);
  return Ok;
}

Status Matrix::Scale(float sx, float sy, MatrixOrder order) {
  m_ = Combine(m_, Affine::Scaling(sx, sy), order);
  return Ok;
}

Status Matrix::Rotate(float degrees, MatrixOrder order) {
  m_ = Combine(m_, Affine::Rotation(degrees), order);
  return Ok;
}

Status Matrix::Invert() {
  if (!m_.IsInvertible()) return Report(InvalidParameter);
  m_ = m_.Inverse();
  return Ok;
}

Status Matrix::TransformPoints(PointF* points, int32_t count) const {
  if (points == nullptr || count <= 0) return Report(InvalidParameter);
  for (int32_t i = 0; i < count; ++i) {
    double x = points[i].X, y = points[i].Y;
    m_.Apply(x, y);
    points[i] = PointF(float(x), float(y));
  }
  return Ok;
}

Status Matrix::TransformVectors(PointF* points, int32_t count) const {
  if (points == nullptr || count <= 0) return Report(InvalidParameter);
  for (int32_t i = 0; i < count; ++i) {
    double x = points[i].X, y = points[i].Y;
    m_.ApplyVector(x, y);
    points[i] = PointF(float(x), float(y));
  }
  return Ok;
}

}  // namespace vx::gdip
