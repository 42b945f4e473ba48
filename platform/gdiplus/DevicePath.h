// Paths in device space (double precision), ready for cairo: built from a path through a matrix,
// handed to cairo inside its fixed-point range, and tested for containment.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdiplus/CairoLibrary.h"
#include "platform/gdiplus/GdiPlusEnums.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Matrix.h"

namespace vx::gdip {

struct DPoint {
  double x = 0, y = 0;
};

struct DBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // empty when x0 >= x1 or y0 >= y1
  bool IsEmpty() const { return !(x0 < x1) || !(y0 < y1); }
  DBox Intersect(const DBox& o) const;
  // The box around this one's corners mapped through `m`.
  DBox Transformed(const Affine& m) const;
  static DBox Of(const RectF& r) { return {r.X, r.Y, double(r.X) + r.Width, double(r.Y) + r.Height}; }
};

// Coordinates beyond this are cut away before cairo sees them: its fixed-point type ends near
// 2^23, and the stroker needs room around the figures.
inline constexpr double kDeviceGuard = 4194304.0;

struct DevicePath {
  std::vector<DPoint> pts;
  std::vector<uint8_t> types;  // PathPointType encoding
  FillMode fillMode = FillModeAlternate;
  DBox bounds;                 // of all points (control points included)

  bool Empty() const { return pts.empty(); }
  // Does the filled path cover (x, y)?
  bool Contains(double x, double y) const;
  // Axis-aligned rectangle (one closed 4-point figure of lines)? Then `box` receives it.
  bool IsRectangle(DBox* box) const;
};

// `path` through `m`, then shifted by (offset, offset). InvalidParameter for coordinates that
// are not finite.
Status ToDevicePath(const GraphicsPath& path, const Affine& m, double offset, DevicePath* out);
// A closed polygon.
Status ToDevicePolygon(const PointF* points, int32_t count, FillMode mode, const Affine& m, double offset,
                       DevicePath* out);
DevicePath DeviceRectangle(const DBox& box);
// The figures of `path` as closed polygons, curves flattened.
std::vector<std::vector<DPoint>> FlattenFigures(const DevicePath& path);
// The same path through `m` (for paths kept in another device space).
DevicePath TransformDevicePath(const DevicePath& path, const Affine& m);

// Replaces cairo's current path (under cairo's identity matrix) by `path`. Figures reaching past
// the guard are flattened and cut to it: closed for filling, as open pieces for stroking.
void EmitDevicePath(cairo_t* cr, const DevicePath& path, bool forStroke);

}  // namespace vx::gdip
