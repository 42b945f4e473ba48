// Radial shadings: 1,024 rings stroked from the start circle to the end circle, each in the
// colour of its place between them, and the extensions beyond both circles in the end colours.
#include <algorithm>
#include <cmath>

#include "render/ShadingDraw.h"
#include "render/ShadingEntries.h"
#include "render/uGDIPDrawing.h"

namespace vx {
namespace {

constexpr int32_t N = 1024;
// Rings of one extension at most, and how far (device pixels) one extension ring reaches.
constexpr int32_t kMaxExtensionRings = 1 << 16;
constexpr double kExtensionAdvance = 4.0;
// Control distance of a quarter circle drawn as one cubic Bézier.
constexpr double kKappa = 0.55228474983079339840;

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

  void DrawMainSequence() {
    // Wide enough to close the gap to the next ring.
    const double width = 2 * FAdvance;
    SetPenWidth(width > 0 ? width : 2.0 / N);
    FBE.ResetPath();
    for (int32_t i = 1; i <= N - 1; ++i) {
      FColor = FDraw.Colors.GetShadingColor(float(i) / N);
      DrawRadialCircle(i, FHalfWidth);
    }
  }

  // The circles beyond the end (End) or before the start, in the end's colour, until they no
  // longer meet the clip bounds and never will again, or their radius is no longer positive.
  // One ring covers kExtensionAdvance device pixels of the extension at a time.
  void DrawExtension(bool End) {
    FColor = FDraw.Colors.GetShadingColor(End ? 1.0f : 0.0f);
    const double sign = End ? 1.0 : -1.0;
    const double base = End ? N : 0;
    const double advanceDevice = FAdvance * FDeviceStretch;
    if (!(advanceDevice > 0) || !std::isfinite(advanceDevice)) {
      // Every circle of the extension is the end circle itself.
      SetPenWidth(2.0 / N);
      DrawRadialCircle(base, FHalfWidth);
      return;
    }
    const double k = std::max(1.0, std::min(1e12, kExtensionAdvance / advanceDevice));
    const double pixel = FDeviceStretch > 0 ? 1.0 / FDeviceStretch : 0.0;
    SetPenWidth(k * FAdvance + pixel);
    const double growth = sign * FDeltaR;  // radius change per circle in the extension's direction
    const bool nesting = growth >= std::hypot(FStepX, FStepY);
    bool met = false;
    double lastR = 0, lastS = 0;
    for (int32_t j = 0; j < kMaxExtensionRings; ++j) {
      const double s = base + sign * (j * k + k / 2);
      const double r = FR0 + s * FDeltaR;
      if (!(r > 0)) {
        // The last ring may leave a small disc at the centre.
        if (met && lastR > 0) FillDisc(lastS, lastR);
        break;
      }
      double nearest = 0, farthest = 0;
      Distances(s, nearest, farthest);
      if (DrawRadialCircle(s, FHalfWidth)) {
        met = true;
        lastR = r;
        lastS = s;
        continue;
      }
      if (met && FStretch.Max * r + FHalfWidth < nearest) break;        // moved off for good
      if (nesting && FStretch.Min * r - FHalfWidth > farthest) break;  // encloses the bounds for good
    }
  }

 private:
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

  void FillDisc(double S, double R) {
    AddCircle(S, R);
    FBE.SetFillColor(FColor);
    FBE.FillPath();
    FBE.ResetPath();
  }

  // Four cubic Béziers through the CTM, so that any CTM gives the right ellipse.
  void AddCircle(double S, double R) {
    const TPointF c = CentreAt(S);
    auto at = [&](double dx, double dy) { return TransformPoint(FDraw.CTM, TPointF{float(c.X + dx), float(c.Y + dy)}); };
    const double q = kKappa * R;
    const TPointF start = at(R, 0);
    FBE.BeginSubPath(start.X, start.Y);
    const double pts[4][6] = {{R, q, q, R, 0, R}, {-q, R, -R, q, -R, 0}, {-R, -q, -q, -R, 0, -R}, {q, -R, R, -q, R, 0}};
    for (const auto& p : pts) {
      const TPointF c1 = at(p[0], p[1]), c2 = at(p[2], p[3]), e = at(p[4], p[5]);
      FBE.AddBezierToPath(c1.X, c1.Y, c2.X, c2.Y, e.X, e.Y);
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
