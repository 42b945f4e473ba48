// Radial shadings: the area swept by 1,024 circles from the start circle to the end circle, each
// step in the colour of its place between them, and the extensions beyond both in the end colours.
#include <algorithm>
#include <cmath>

#include "render/ShadingDraw.h"
#include "render/ShadingEntries.h"
#include "render/uGDIPDrawing.h"

namespace vx {
namespace {

constexpr int32_t N = 1024;
// Pieces of one extension at most, how far (device pixels) one piece reaches, and the radius
// (device pixels) past which a growing extension is not followed further.
constexpr int32_t kMaxExtensionRings = 1 << 16;
constexpr double kExtensionAdvance = 4.0;
constexpr double kMaxDeviceRadius = double(1 << 21);
// Steps of one colour filled together at most.
constexpr int32_t kMaxRun = 16;

struct TStretch {
  double Min = 0, Max = 0;
};

// The least and the greatest length the linear part of M gives a unit vector.
TStretch StretchOf(const TPDFMatrix& M) {
  const double s = double(M.a) * M.a + double(M.b) * M.b + double(M.c) * M.c + double(M.d) * M.d;
  const double det = double(M.a) * M.d - double(M.b) * M.c;
  const double disc = std::sqrt(std::max(0.0, s * s - 4 * det * det));
  return {std::sqrt(std::max(0.0, (s - disc) / 2)), std::sqrt((s + disc) / 2)};
}

double Length(const TPointF& V) { return std::hypot(double(V.X), double(V.Y)); }

class TRadialRings {
 public:
  TRadialRings(TShadingDraw& Draw, const float (&Coords)[6]) : FDraw(Draw), FBE(Draw.BE) {
    FX0 = Coords[0];
    FY0 = Coords[1];
    FR0 = Coords[2];
    FStepX = (double(Coords[3]) - Coords[0]) / N;
    FStepY = (double(Coords[4]) - Coords[1]) / N;
    FDeltaR = (double(Coords[5]) - Coords[2]) / N;
    FStretch = StretchOf(Draw.CTM);
    FDeviceStretch = StretchOf(FBE.GetTransformationMatrix()).Max;
    // How far a ring's edge moves at most from one ring to the next, in page space.
    FAdvance = Length(TransformVector(Draw.CTM, TPointF{float(FStepX), float(FStepY)})) + std::abs(FDeltaR) * FStretch.Max;
    const TGPRect& b = Draw.Bounds;
    FLeft = b.X;
    FTop = b.Y;
    FRight = double(b.X) + b.Width;
    FBottom = double(b.Y) + b.Height;
    // Flat caps and no dash: the line style of the page's strokes is not the rings'.
    FBE.ClearLineDash();
    FBE.SetLineCapStyle(0);
    FBE.SetLineJoinStyle(1);
  }

  // The circles from the start circle to the end circle, 1,024 steps apart: the area each step
  // sweeps is the even-odd fill of its two discs, in the colour half way along it. Steps of one
  // colour are filled together, up to kMaxRun of them.
  void DrawMainSequence() {
    int32_t first = 1;
    TARGBColorByte colour = FDraw.Colors.GetShadingColor(0.5f / N);
    for (int32_t i = 1; i <= N; ++i) {
      const TARGBColorByte next = i < N ? FDraw.Colors.GetShadingColor((i + 0.5f) / N) : colour;
      const bool same = next.Alpha == colour.Alpha && next.Red == colour.Red && next.Green == colour.Green &&
                        next.Blue == colour.Blue;
      if (i == N || !same || i - first + 1 >= kMaxRun) {
        FColor = colour;
        FillStep(first - 1, i);
        first = i + 1;
        colour = next;
      }
    }
  }

  // The area swept from circle A to circle B, when it reaches the clip bounds.
  void FillStep(double A, double B) {
    const bool hasA = RadiusAt(A) > 0, hasB = RadiusAt(B) > 0;
    if (!hasA && !hasB) return;
    if (!(hasA && ReachesBounds(A)) && !(hasB && ReachesBounds(B))) return;
    if (hasB)
      FillSwept(A, B, hasA);
    else
      FillSwept(B, A, false);
  }

  // The circles beyond the end (End) or before the start, all in the end's colour. The area
  // their outlines sweep between two of them is the even-odd fill of the two discs, so one fill
  // serves a whole extension whose circles nest, and pieces of kExtensionAdvance device pixels
  // serve circles that move faster than they grow, until they no longer meet the clip bounds.
  void DrawExtension(bool End) {
    FColor = FDraw.Colors.GetShadingColor(End ? 1.0f : 0.0f);
    const double sign = End ? 1.0 : -1.0;
    const double base = End ? N : 0;
    const double growth = sign * FDeltaR;  // radius change per circle in the extension's direction
    const double move = std::hypot(FStepX, FStepY);
    const double baseR = RadiusAt(base);
    if (growth < 0 && -growth >= move * (1 - 1e-4)) {
      // Shrinking inside one another down to nothing: the base disc.
      if (baseR > 0) FillSwept(base, base, false);
      return;
    }
    // Circles that touch one another (one growing exactly as fast as it moves) count as nested.
    if (growth > 0 && growth >= move * (1 - 1e-4)) {
      // Growing around one another: up to the first circle that holds the bounds, or one so large
      // that the rest is a straight line across them.
      double k = 1;
      while (k < 1e15 && !HoldsBounds(base + sign * k) && DeviceRadius(base + sign * k) < kMaxDeviceRadius) k *= 2;
      FillSwept(base, base + sign * k, baseR > 0);
      return;
    }
    const double advanceDevice = FAdvance * FDeviceStretch;
    if (!(advanceDevice > 0) || !std::isfinite(advanceDevice)) {
      // Every circle of the extension is the base circle itself.
      SetPenWidth(2.0 / N);
      DrawRadialCircle(base, FHalfWidth);
      return;
    }
    const double k = std::max(1.0, std::min(1e12, kExtensionAdvance / advanceDevice));
    bool met = false;
    for (int32_t j = 0; j < kMaxExtensionRings; ++j) {
      const double s0 = base + sign * j * k, s1 = s0 + sign * k;
      if (!(RadiusAt(s0) > 0) || DeviceRadius(s0) > kMaxDeviceRadius) break;
      if (!(RadiusAt(s1) > 0)) {
        FillSwept(s0, s0, false);
        break;
      }
      if (ReachesBounds(s0) || ReachesBounds(s1)) {
        FillSwept(s0, s1, true);
        met = true;
      } else if (met) {
        break;  // moved off the bounds for good
      }
    }
  }

 private:
  double RadiusAt(double S) const { return FR0 + S * FDeltaR; }
  double DeviceRadius(double S) const { return RadiusAt(S) * FStretch.Max * FDeviceStretch; }

  // Whether disc S reaches into the clip bounds, and whether it holds them whole.
  bool ReachesBounds(double S) const {
    double nearest = 0, farthest = 0;
    Distances(S, nearest, farthest);
    return FStretch.Max * RadiusAt(S) >= nearest;
  }
  bool HoldsBounds(double S) const {
    double nearest = 0, farthest = 0;
    Distances(S, nearest, farthest);
    return FStretch.Min * RadiusAt(S) > farthest;
  }

  // Disc B, or the even-odd fill of discs A and B (WithA), in the current colour.
  void FillSwept(double A, double B, bool WithA) {
    if (WithA) AddCircle(A, RadiusAt(A));
    AddCircle(B, RadiusAt(B));
    FBE.SetFillMode(gdip::FillModeAlternate);
    FBE.SetFillColor(FColor);
    FBE.FillPath();
    FBE.ResetPath();
  }

  void SetPenWidth(double Width) {
    FBE.SetLineWidth(float(Width));
    FHalfWidth = Width / 2;
  }

  TPointF CentreAt(double S) const { return TPointF{float(FX0 + S * FStepX), float(FY0 + S * FStepY)}; }

  // From the centre of circle S (page space) to the nearest point and the farthest corner of the
  // clip bounds.
  void Distances(double S, double& Nearest, double& Farthest) const {
    const TPointF c = TransformPoint(FDraw.CTM, CentreAt(S));
    const double dx = std::max({FLeft - c.X, 0.0, c.X - FRight});
    const double dy = std::max({FTop - c.Y, 0.0, c.Y - FBottom});
    Nearest = std::hypot(dx, dy);
    Farthest = std::hypot(std::max(c.X - FLeft, FRight - c.X), std::max(c.Y - FTop, FBottom - c.Y));
  }

  // The circle of parameter S (in steps from the start circle) stroked in the current colour;
  // False when its radius is not positive or its ring does not meet the clip bounds.
  bool DrawRadialCircle(double S, double HalfWidth) {
    const double r = FR0 + S * FDeltaR;
    if (!(r > 0) || !std::isfinite(r)) return false;
    double nearest = 0, farthest = 0;
    Distances(S, nearest, farthest);
    if (FStretch.Max * r + HalfWidth < nearest || FStretch.Min * r - HalfWidth > farthest) return false;
    AddCircle(S, r);
    FBE.SetStrokeColor(FColor);
    FBE.StrokePath(1, 1);
    FBE.ResetPath();
    return true;
  }

  // Cubic Béziers through the CTM, so that any CTM gives the right ellipse: four for a small
  // circle, more for a large one, so that the curve stays within a tenth of a pixel.
  void AddCircle(double S, double R) {
    const TPointF c = CentreAt(S);
    auto at = [&](double dx, double dy) { return TransformPoint(FDraw.CTM, TPointF{float(c.X + dx), float(c.Y + dy)}); };
    int32_t n = 4;
    for (double error = 2.7e-4 * R * FStretch.Max * FDeviceStretch; error > 0.1 && n < 256; error /= 64) n *= 2;
    const double step = 2 * M_PI / n;
    const double h = 4.0 / 3.0 * std::tan(step / 4) * R;
    const TPointF start = at(R, 0);
    FBE.BeginSubPath(start.X, start.Y);
    for (int32_t i = 0; i < n; ++i) {
      const double a0 = i * step, a1 = (i + 1) * step;
      const double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
      const TPointF p1 = at(R * c0 - h * s0, R * s0 + h * c0);
      const TPointF p2 = at(R * c1 + h * s1, R * s1 - h * c1);
      const TPointF e = i + 1 == n ? start : at(R * c1, R * s1);
      FBE.AddBezierToPath(p1.X, p1.Y, p2.X, p2.Y, e.X, e.Y);
    }
    FBE.ClosePath();
  }

  TShadingDraw& FDraw;
  TGDIPRendering& FBE;
  double FX0 = 0, FY0 = 0, FR0 = 0, FStepX = 0, FStepY = 0, FDeltaR = 0;
  TStretch FStretch;
  double FDeviceStretch = 1;
  double FAdvance = 0;
  double FHalfWidth = 0;
  double FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
  TARGBColorByte FColor{255, 0, 0, 0};
};

}  // namespace

void DrawRadialShading(TShadingDraw& Draw) {
  float coords[6];
  if (!ReadNumberArray(Draw.Shading, "Coords", coords, 6)) return;
  if (!Draw.Colors.HasFunction()) return;
  TRadialRings rings(Draw, coords);
  if (Draw.ExtendStart) rings.DrawExtension(false);
  rings.DrawMainSequence();
  if (Draw.ExtendEnd) rings.DrawExtension(true);
  Draw.BE.ResetPath();
}

}  // namespace vx
