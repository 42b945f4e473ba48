// Fills of paths with very many edges, rasterised here into an 8-bit coverage mask: cairo's
// scan converter takes time quadratic in the number of edges that cross one another within a
// pixel row, which a file can make unbounded; this one takes time linear in edges times rows.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdiplus/CairoLibrary.h"
#include "platform/gdiplus/DevicePath.h"

namespace vx::gdip {

// Paths with more line segments than this (after flattening) are filled through a mask.
inline constexpr size_t kCoverageFillEdges = 4096;

// Does the path have more than kCoverageFillEdges points (a cheap bound on its flattened edges)?
inline bool WantsCoverageFill(const DevicePath& path) { return path.pts.size() > kCoverageFillEdges; }

// Adds the span [a, b) (pixel units from the row's left edge) to one sub-row's coverage of a
// row `width` pixels wide: partial pixels go to `cov`, runs of whole pixels to the difference
// array `run` (both width + 1 long).
void AddSpan(double a, double b, int32_t width, std::vector<float>& cov, std::vector<int32_t>& run);

// Coverage of the filled figures over the pixels [x0, x0 + width) x [y0, y0 + height): one
// byte a pixel, rows of `width` bytes, 0 outside and 255 inside; sub-rows sample the vertical
// and crossings are exact horizontally.
std::vector<uint8_t> RasterizeCoverage(const std::vector<std::vector<DPoint>>& figures, FillMode mode, int32_t x0,
                                       int32_t y0, int32_t width, int32_t height);

// The largest mask made, in pixels: beyond it (an unbounded recording surface, say) cairo fills.
inline constexpr int64_t kMaxCoverageMaskPixels = int64_t(1) << 26;

// Fills `path` with cairo's current source under its current clip, through a coverage mask over
// the part of the path's bounds inside the clip extents; without antialiasing the mask is cut at
// half coverage. Cairo's matrix must be the identity. False, drawing nothing, when that part is
// larger than kMaxCoverageMaskPixels.
bool FillThroughCoverage(cairo_t* cr, const DevicePath& path, bool Antialiased);

}  // namespace vx::gdip
