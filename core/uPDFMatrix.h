// The affine matrix of the library, in PDF order: (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
#pragma once

#include "core/uGlobals.h"

namespace vx {

// Rows [a b 0], [c d 0], [e f 1], applied to row vectors. A default matrix is the identity.
struct TPDFMatrix {
  float a = 1;
  float b = 0;
  float c = 0;
  float d = 1;
  float e = 0;
  float f = 0;

  friend bool operator==(const TPDFMatrix&, const TPDFMatrix&) = default;
};

inline constexpr TPDFMatrix IdentityMatrix{1, 0, 0, 1, 0, 0};

inline TPDFMatrix MakeMatrix(float a, float b, float c, float d, float e, float f) {
  return TPDFMatrix{a, b, c, d, e, f};
}

// M1 × M2: M1 applied first, then M2 (the `cm` matrix times the CTM gives the new CTM).
// Each component is formed in extended precision and stored as a float.
inline TPDFMatrix MultiplyMatrix(const TPDFMatrix& M1, const TPDFMatrix& M2) {
  using L = long double;
  return TPDFMatrix{
      static_cast<float>(L(M1.a) * M2.a + L(M1.b) * M2.c),
      static_cast<float>(L(M1.a) * M2.b + L(M1.b) * M2.d),
      static_cast<float>(L(M1.c) * M2.a + L(M1.d) * M2.c),
      static_cast<float>(L(M1.c) * M2.b + L(M1.d) * M2.d),
      static_cast<float>(L(M1.e) * M2.a + L(M1.f) * M2.c + M2.e),
      static_cast<float>(L(M1.e) * M2.b + L(M1.f) * M2.d + M2.f),
  };
}

// The scale or translation is put in front of M, so it acts in M's input space.
inline TPDFMatrix ScaleMatrix(const TPDFMatrix& M, float Sx, float Sy) {
  return MultiplyMatrix(MakeMatrix(Sx, 0, 0, Sy, 0, 0), M);
}
inline TPDFMatrix TranslateMatrix(const TPDFMatrix& M, float Tx, float Ty) {
  return MultiplyMatrix(MakeMatrix(1, 0, 0, 1, Tx, Ty), M);
}
inline TPDFMatrix ScaleTranslateMatrix(const TPDFMatrix& M, float Sx, float Sy, float Tx, float Ty) {
  return MultiplyMatrix(MakeMatrix(Sx, 0, 0, Sy, Tx, Ty), M);
}

inline TPointF TransformPoint(const TPDFMatrix& M, const TPointF& P) {
  using L = long double;
  return TPointF{static_cast<float>(L(M.a) * P.X + L(M.c) * P.Y + M.e),
                 static_cast<float>(L(M.b) * P.X + L(M.d) * P.Y + M.f)};
}

// (Left, Top) and (Right, Bottom) transformed as two points; the result is not normalised.
inline TRectF TransformRectPoints(const TPDFMatrix& M, const TRectF& R) {
  TPointF p1 = TransformPoint(M, TPointF{R.Left, R.Top});
  TPointF p2 = TransformPoint(M, TPointF{R.Right, R.Bottom});
  return TRectF{p1.X, p1.Y, p2.X, p2.Y};
}

// The point transformed without the translation (distances, directions).
inline TPointF TransformVector(const TPDFMatrix& M, const TPointF& V) {
  using L = long double;
  return TPointF{static_cast<float>(L(M.a) * V.X + L(M.c) * V.Y),
                 static_cast<float>(L(M.b) * V.X + L(M.d) * V.Y)};
}

}  // namespace vx
