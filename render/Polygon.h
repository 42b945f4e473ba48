// A growing list of points for polygon fills that never holds the same point twice in a row.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "render/ShapeCanvas.h"

namespace vx {

class TPolygon {
 public:
  void Clear() { FPoints.clear(); }
  // Appends Point unless it equals the last point exactly.
  void Add(const TGPPointF& Point);
  void AddPoints(std::span<const TGPPointF> Points);
  // The first point (nil when empty), for the polygon fill.
  const TGPPointF* Points() const { return FPoints.empty() ? nullptr : FPoints.data(); }
  int32_t Count() const { return static_cast<int32_t>(FPoints.size()); }

 private:
  std::vector<TGPPointF> FPoints;
};

}  // namespace vx
