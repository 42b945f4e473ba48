// The three regions of an axial shading: the clip bounds split by the two lines through the axis
// end points perpendicular to the axis.
#pragma once

#include <optional>

#include "render/GDIPTypes.h"
#include "render/Polygon.h"

namespace vx {

struct TAxialRegions {
  std::optional<TPolygon> BgnRgn;  // before P0
  std::optional<TPolygon> CurRgn;  // between the two lines: four points
  std::optional<TPolygon> EndRgn;  // after P1
};

// P0 and P1 in the bounds' coordinates (P0 != P1). A region that would lie wholly outside the
// bounds is absent; a side that covers the bounds whole is the bounds' rectangle, and the middle
// region is then absent. The polygons are not cut where a line leaves through a side of the
// bounds: the clip limits the painting.
TAxialRegions BuildAxialRegions(const TGPPointF& P0, const TGPPointF& P1, const TGPRect& Bounds);

}  // namespace vx
