// Function-based shadings (type 1): the part of the domain rectangle inside the clip, mapped by
// the shading's matrix, cut into cells about two device pixels across (coarser for costly
// functions), each filled with the colour the function gives at its centre. Neighbouring cells
// of one colour in a row are filled as one.
#include <algorithm>
#include <cmath>
#include <vector>

#include "render/ShadingDraw.h"
#include "render/ShadingEntries.h"
#include "render/TilePainting.h"
#include "render/uGDIPDrawing.h"

namespace vx {
namespace {

constexpr double kCellSize = 2.0;       // device pixels
constexpr int64_t kMaxCells = 1 << 20;  // per shading; larger areas get coarser cells
constexpr int32_t kMaxSide = 1 << 14;   // cells along one side
constexpr size_t kBatch = 4096;         // polygons filled in one drawing call

struct TBox {
  double X0, Y0, X1, Y1;
};

// The bounds of the page-space rectangle R in the space that M maps to page space; false when M
// cannot be inverted.
bool Preimage(const TPDFMatrix& M, const TGPRect& R, TBox& Out) {
  TPDFMatrix inverse;
  if (!InvertMatrix(M, inverse)) return false;
  bool first = true;
  const float l = float(R.X), t = float(R.Y), r = float(R.X) + float(R.Width), b = float(R.Y) + float(R.Height);
  for (const TPointF& corner : {TPointF{l, t}, TPointF{r, t}, TPointF{l, b}, TPointF{r, b}}) {
    const TPointF p = TransformPoint(inverse, corner);
    const double u = p.X, v = p.Y;
    Out = first ? TBox{u, v, u, v} : TBox{std::min(Out.X0, u), std::min(Out.Y0, v), std::max(Out.X1, u), std::max(Out.Y1, v)};
    first = false;
  }
  return true;
}

}  // namespace

void DrawFunctionShading(TShadingDraw& Draw, const TPDFMatrix& Device) {
  if (!Draw.Shading->FindValueByKeyName("Function", true) || !Draw.Colors.HasFunction()) {
    ShowError("DrawShading Error: function-based shading without a function");
    return;
  }
  float domain[4] = {0, 1, 0, 1};
  ReadNumberArray(Draw.Shading, "Domain", domain, 4);
  const TPDFMatrix toPage = MultiplyMatrix(ReadMatrixEntry(Draw.Shading), Draw.CTM);
  TBox view;
  if (!Preimage(toPage, Draw.Bounds, view)) return;
  const double x0 = std::max(double(std::min(domain[0], domain[1])), view.X0);
  const double x1 = std::min(double(std::max(domain[0], domain[1])), view.X1);
  const double y0 = std::max(double(std::min(domain[2], domain[3])), view.Y0);
  const double y1 = std::min(double(std::max(domain[2], domain[3])), view.Y1);
  if (!(x0 < x1) || !(y0 < y1)) return;

  // Cells about kCellSize device pixels along each axis of the domain.
  const TPDFMatrix toDevice = MultiplyMatrix(toPage, Device);
  const double unitX = std::hypot(double(toDevice.a), double(toDevice.b));
  const double unitY = std::hypot(double(toDevice.c), double(toDevice.d));
  double nx = std::clamp(std::ceil((x1 - x0) * unitX / kCellSize), 1.0, double(kMaxSide));
  double ny = std::clamp(std::ceil((y1 - y0) * unitY / kCellSize), 1.0, double(kMaxSide));
  if (!std::isfinite(nx) || !std::isfinite(ny)) return;
  // As many cells as the function's cost leaves room for within the work budget.
  const double most = double(std::clamp<int64_t>(TShadingColor::kMaxWork / Draw.Colors.EvaluationCost(), 1, kMaxCells));
  if (nx * ny > most) {
    const double f = std::sqrt(nx * ny / most);
    nx = std::max(1.0, std::floor(nx / f));
    ny = std::max(1.0, std::floor(ny / f));
  }
  const int32_t cols = int32_t(nx), rows = int32_t(ny);
  const double dx = (x1 - x0) / cols, dy = (y1 - y0) / rows;

  std::vector<TGPPointF> points;
  std::vector<gdip::Graphics::SolidPolygon> batch;
  auto flush = [&] {
    if (!batch.empty()) Draw.BE.FillSolidPolygons(points.data(), batch.data(), batch.size());
    batch.clear();
    points.clear();
  };
  auto corner = [&](double u, double v) {
    const TPointF p = TransformPoint(toPage, TPointF{float(u), float(v)});
    points.emplace_back(p.X, p.Y);
  };
  std::vector<gdip::ARGB> row(static_cast<size_t>(cols));
  for (int32_t j = 0; j < rows; ++j) {
    const double v0 = y0 + dy * j, v1 = j + 1 == rows ? y1 : y0 + dy * (j + 1);
    const float vc = float((v0 + v1) / 2);
    for (int32_t i = 0; i < cols; ++i)
      row[size_t(i)] = ToGPColor(Draw.Colors.GetColorAt(float(x0 + dx * (i + 0.5)), vc)).GetValue();
    for (int32_t i = 0; i < cols;) {
      int32_t end = i + 1;
      while (end < cols && row[size_t(end)] == row[size_t(i)]) ++end;
      const double u0 = x0 + dx * i, u1 = end == cols ? x1 : x0 + dx * end;
      const int32_t first = int32_t(points.size());
      corner(u0, v0), corner(u1, v0), corner(u1, v1), corner(u0, v1);
      batch.push_back({row[size_t(i)], first, 4});
      if (batch.size() >= kBatch) flush();
      i = end;
    }
  }
  flush();
  Draw.BE.ResetPath();
}

}  // namespace vx
