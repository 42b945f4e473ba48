// Deep clip chains folded into one node: convex paths into their intersection, others into the
// pixels whose centres every path of the chain covers, as a path of pixel-aligned boxes (cairo
// clips to those as a set of boxes). A folded chain costs each paint about as much as one path,
// whatever its depth.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdiplus/Region.h"

namespace vx::gdip {

// Covered columns per row: row y0 + r holds the half-open column runs [xs[k], xs[k + 1]) for k
// from start[r] up to start[r + 1], two by two.
struct ClipSpans {
  int64_t y0 = 0;
  std::vector<size_t> start;
  std::vector<int64_t> xs;
  size_t Rows() const { return start.empty() ? 0 : start.size() - 1; }
};

// Chains deeper than this are folded when a raster target's clip grows. cairo meets each paint
// with every path of the chain it holds, at a cost that grows far faster than their number for
// self-overlapping paths: sixteen even-odd stars took 18 ms a fill, eight take well under 1.
inline constexpr size_t kMaxClipDepth = 8;

// The chain `list` as one node; pixel boxes are made within the device area `area` (whole pixels).
ClipList CollapseClip(const ClipList& list, const DBox& area);
// The chain as one convex path when every path of it is convex (exact: for targets without
// pixels too); otherwise `list` itself.
ClipList CollapseConvexClip(const ClipList& list);

}  // namespace vx::gdip
