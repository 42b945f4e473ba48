#include "render/AxialRegions.h"

#include <utility>

namespace vx {
namespace {

// The point at height Y of the line through P with direction Dir; False when Dir is horizontal.
bool LinePointAtY(const TGPPointF& P, const TGPPointF& Dir, float Y, TGPPointF& Result) {
  if (Dir.Y == 0) return false;
  Result = TGPPointF(float(P.X + double(Y - P.Y) * Dir.X / Dir.Y), Y);
  return true;
}

TPolygon MakePolygon(std::initializer_list<TGPPointF> Points) {
  TPolygon p;
  for (const TGPPointF& q : Points) p.Add(q);
  return p;
}

}  // namespace

TAxialRegions BuildAxialRegions(const TGPPointF& P0, const TGPPointF& P1, const TGPRect& Bounds) {
  TAxialRegions r;
  if (Bounds.Width == 0 && Bounds.Height == 0) return r;
  const float xL = float(Bounds.X), yT = float(Bounds.Y);
  const float xR = float(Bounds.X) + float(Bounds.Width), yB = float(Bounds.Y) + float(Bounds.Height);
  const TGPPointF TL(xL, yT), TR(xR, yT), BR(xR, yB), BL(xL, yB);
  const TPolygon whole = MakePolygon({TL, TR, BR, BL});
  std::optional<TPolygon> before, after;
  bool exchanged = false;
  bool dropCurrent = false;

  if (P0.X != P1.X) {
    const TGPPointF dir(P1.Y - P0.Y, P0.X - P1.X);
    TGPPointF U0, D0, U1, D1;
    LinePointAtY(P0, dir, yT, U0);
    LinePointAtY(P0, dir, yB, D0);
    LinePointAtY(P1, dir, yT, U1);
    LinePointAtY(P1, dir, yB, D1);
    if (U0.X > U1.X) {
      std::swap(U0, U1);
      std::swap(D0, D1);
      exchanged = true;
    }
    r.CurRgn = MakePolygon({U0, U1, D1, D0});
    // A line that crosses the opposite side only part of the way still leaves the band visible:
    // a side is the whole rectangle only when its line lies beyond the rectangle at both ends.
    if (!(xL > U0.X && xL > D0.X)) {
      if (xR > U0.X || xR > D0.X) {
        TPolygon p;
        if (xL < U0.X) p.Add(TL);
        p.Add(U0);
        p.Add(D0);
        if (xL < D0.X) p.Add(BL);
        before = std::move(p);
      } else {
        before = whole;
        dropCurrent = true;
      }
    }
    if (!(xR < U1.X && xR < D1.X)) {
      if (xL < U1.X || xL < D1.X) {
        TPolygon p;
        if (xR > U1.X) p.Add(TR);
        p.Add(U1);
        p.Add(D1);
        if (xR > D1.X) p.Add(BR);
        after = std::move(p);
      } else {
        after = whole;
        dropCurrent = true;
      }
    }
  } else {
    TGPPointF U0(xL, P0.Y), U1(xR, P0.Y), D1(xR, P1.Y), D0(xL, P1.Y);
    if (P0.Y > P1.Y) {
      std::swap(U0, D0);
      std::swap(U1, D1);
      exchanged = true;
    }
    r.CurRgn = MakePolygon({U0, U1, D1, D0});
    if (yT <= U0.Y) {
      if (yB <= U0.Y) {
        before = whole;
        dropCurrent = true;
      } else {
        before = MakePolygon({TL, TR, U1, U0});
      }
    }
    if (!(yB < D1.Y)) {
      if (yT < D1.Y) {
        after = MakePolygon({D0, D1, BR, BL});
      } else {
        after = whole;
        dropCurrent = true;
      }
    }
  }
  if (dropCurrent) r.CurRgn.reset();
  if (exchanged) std::swap(before, after);
  r.BgnRgn = std::move(before);
  r.EndRgn = std::move(after);
  return r;
}

}  // namespace vx
