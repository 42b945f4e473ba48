#include "render/Polygon.h"

namespace vx {

void TPolygon::Add(const TGPPointF& Point) {
  if (!FPoints.empty() && FPoints.back().X == Point.X && FPoints.back().Y == Point.Y) return;
  FPoints.push_back(Point);
}

void TPolygon::AddPoints(std::span<const TGPPointF> Points) {
  for (const TGPPointF& p : Points) Add(p);
}

}  // namespace vx
