// Regions: infinite, or the intersection of filled paths. A region is a value over shared,
// immutable data, so copies (clip snapshots) cost nothing. The paths are kept in one space S
// with the matrix from region coordinates to S (the world transform a clip was read under).
#pragma once

#include <cstddef>
#include <memory>

#include "platform/gdiplus/DevicePath.h"
#include "platform/gdiplus/GdiPlusEnums.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/LastStatus.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Matrix.h"

namespace vx::gdip {

class Graphics;
struct ClipSpans;

// One path of an intersection list; `bounds` is the intersection of its own bounds and those of
// every node after it.
struct ClipNode {
  ClipNode() = default;
  ClipNode(const ClipNode&) = delete;
  ClipNode& operator=(const ClipNode&) = delete;
  // Releases the nodes after it that nothing else holds one at a time, so that no length of
  // chain recurses.
  ~ClipNode();

  std::shared_ptr<const ClipNode> next;
  DevicePath path;
  DBox bounds;
  size_t depth = 1;
  // The covered pixels of a node folded from a chain (CollapseClip); `path` holds them as boxes.
  std::shared_ptr<const ClipSpans> spans;
};

using ClipList = std::shared_ptr<const ClipNode>;

// `list` with `path` added.
ClipList PushClip(const ClipList& list, DevicePath path);
// Does every path of `list` cover (x, y)?
bool ClipContains(const ClipList& list, double x, double y);

class Region : public LastStatus {
 public:
  Region() = default;  // infinite
  explicit Region(const GraphicsPath* path);
  explicit Region(const RectF& rect);
  Region(const Region&) = default;
  Region& operator=(const Region&) = default;

  std::unique_ptr<Region> Clone() const { return std::make_unique<Region>(*this); }

  Status MakeInfinite();
  Status MakeEmpty();
  Status Intersect(const GraphicsPath* path);
  Status Intersect(const RectF& rect);
  Status Intersect(const Region* region);
  // Not supported: NotImplemented.
  Status Union(const Region* region);
  Status Xor(const Region* region);
  Status Exclude(const Region* region);
  Status Complement(const Region* region);

  bool IsInfinite(const Graphics* g = nullptr) const;
  bool IsEmpty(const Graphics* g = nullptr) const;
  // Bounds in region coordinates; outward to whole units for the integer form. An infinite
  // region gives the largest rectangle the model knows.
  Status GetBounds(RectF* rect, const Graphics* g = nullptr) const;
  Status GetBounds(Rect* rect, const Graphics* g = nullptr) const;
  bool IsVisible(const PointF& point, const Graphics* g = nullptr) const;
  bool IsVisible(float x, float y, const Graphics* g = nullptr) const { return IsVisible(PointF(x, y), g); }
  // Whether any part of the rectangle may be inside (tested against the bounds).
  bool IsVisible(const RectF& rect, const Graphics* g = nullptr) const;

  // ---- for the drawing layer ----
  // A region whose paths are `list`, in a space that region coordinates reach through `space`.
  static Region FromList(ClipList list, const Affine& space);
  const ClipList& List() const { return list_; }
  const Affine& Space() const { return space_; }
  // The region's paths mapped into the space reached from region coordinates through `target`.
  ClipList ListIn(const Affine& target) const;

 private:
  ClipList list_;
  Affine space_;
};

}  // namespace vx::gdip
