#include "platform/gdiplus/Region.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vx::gdip {
namespace {

// What the model reports as the bounds of an infinite region.
constexpr float kInfiniteOrigin = -4194304.0f;
constexpr float kInfiniteSize = 8388608.0f;

DBox ListBounds(const ClipList& list) { return list ? list->bounds : DBox{}; }

bool SamePath(const DevicePath& a, const DevicePath& b) {
  return a.fillMode == b.fillMode && a.types == b.types && a.pts.size() == b.pts.size() &&
         std::equal(a.pts.begin(), a.pts.end(), b.pts.begin(),
                    [](const DPoint& p, const DPoint& q) { return p.x == q.x && p.y == q.y; });
}

}  // namespace

ClipNode::~ClipNode() {
  std::shared_ptr<const ClipNode> n = std::move(next);
  // Every node is made non-const (PushClip), so unlinking a sole-owned one is sound.
  while (n && n.use_count() == 1) n = std::move(const_cast<ClipNode&>(*n).next);
}

ClipList PushClip(const ClipList& list, DevicePath path) {
  // Rectangles meeting rectangles stay one rectangle, so that clips set again and again (one per
  // painted path in some files) do not pile up.
  DBox box, head;
  if (list && path.IsRectangle(&box)) {
    if (list->path.IsRectangle(&head)) {
      DBox both = box.Intersect(head);
      if (both.IsEmpty()) both = DBox{};
      return PushClip(list->next, DeviceRectangle(both));
    }
    const DBox& b = list->bounds;
    if (box.x0 <= b.x0 && box.y0 <= b.y0 && box.x1 >= b.x1 && box.y1 >= b.y1) return list;  // adds nothing
  }
  if (list && SamePath(list->path, path)) return list;  // the same clip again adds nothing
  auto node = std::make_shared<ClipNode>();
  node->bounds = list ? path.bounds.Intersect(list->bounds) : path.bounds;
  node->depth = list ? list->depth + 1 : 1;
  node->path = std::move(path);
  node->next = list;
  return node;
}

bool ClipContains(const ClipList& list, double x, double y) {
  if (!list) return true;
  const DBox& b = list->bounds;
  if (b.IsEmpty() || x < b.x0 || x > b.x1 || y < b.y0 || y > b.y1) return false;
  for (const ClipNode* n = list.get(); n != nullptr; n = n->next.get())
    if (!n->path.Contains(x, y)) return false;
  return true;
}

Region::Region(const GraphicsPath* path) {
  DevicePath dp;
  if (path == nullptr) {
    Report(InvalidParameter);
  } else if (Status s = ToDevicePath(*path, Affine::Identity(), 0, &dp); s != Ok) {
    Report(s);
    dp = DevicePath{};
  }
  list_ = PushClip(nullptr, std::move(dp));
}

Region::Region(const RectF& r) {
  DBox box{std::min(r.X, r.X + r.Width), std::min(r.Y, r.Y + r.Height), std::max(r.X, r.X + r.Width),
           std::max(r.Y, r.Y + r.Height)};
  if (!std::isfinite(box.x0) || !std::isfinite(box.y0) || !std::isfinite(box.x1) || !std::isfinite(box.y1)) {
    Report(InvalidParameter);
    box = DBox{};
  }
  list_ = PushClip(nullptr, DeviceRectangle(box));
}

Region Region::FromList(ClipList list, const Affine& space) {
  Region r;
  r.list_ = std::move(list);
  r.space_ = space;
  return r;
}

Status Region::MakeInfinite() {
  list_.reset();
  space_ = Affine::Identity();
  return Ok;
}

Status Region::MakeEmpty() {
  list_ = PushClip(nullptr, DevicePath{});
  space_ = Affine::Identity();
  return Ok;
}

ClipList Region::ListIn(const Affine& target) const {
  if (!list_ || space_ == target || !space_.IsInvertible()) return list_;
  const Affine m = Then(space_.Inverse(), target);
  std::vector<const ClipNode*> nodes;
  for (const ClipNode* n = list_.get(); n != nullptr; n = n->next.get()) nodes.push_back(n);
  ClipList out;
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    out = PushClip(out, TransformDevicePath((*it)->path, m));
  return out;
}

Status Region::Intersect(const GraphicsPath* path) {
  Region other(path);
  if (Status s = other.GetLastStatus(); s != Ok) return Report(s);
  return Intersect(&other);
}

Status Region::Intersect(const RectF& rect) {
  Region other(rect);
  if (Status s = other.GetLastStatus(); s != Ok) return Report(s);
  return Intersect(&other);
}

Status Region::Intersect(const Region* region) {
  if (region == nullptr) return Report(InvalidParameter);
  if (!region->list_) return Ok;
  if (!list_) {
    list_ = region->list_;
    space_ = region->space_;
    return Ok;
  }
  std::vector<const ClipNode*> nodes;
  ClipList theirs = region->ListIn(space_);
  for (const ClipNode* n = theirs.get(); n != nullptr; n = n->next.get()) nodes.push_back(n);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) list_ = PushClip(list_, (*it)->path);
  return Ok;
}

Status Region::Union(const Region*) { return Report(NotImplemented); }
Status Region::Xor(const Region*) { return Report(NotImplemented); }
Status Region::Exclude(const Region*) { return Report(NotImplemented); }
Status Region::Complement(const Region*) { return Report(NotImplemented); }

bool Region::IsInfinite(const Graphics*) const { return !list_; }

bool Region::IsEmpty(const Graphics*) const { return list_ && list_->bounds.IsEmpty(); }

Status Region::GetBounds(RectF* rect, const Graphics*) const {
  if (rect == nullptr) return Report(InvalidParameter);
  if (!list_) {
    *rect = RectF(kInfiniteOrigin, kInfiniteOrigin, kInfiniteSize, kInfiniteSize);
    return Ok;
  }
  DBox b = ListBounds(list_);
  if (b.IsEmpty()) {
    *rect = RectF();
    return Ok;
  }
  if (!space_.IsIdentity()) {
    if (!space_.IsInvertible()) return Report(InvalidParameter);
    b = b.Transformed(space_.Inverse());
  }
  *rect = RectF(float(b.x0), float(b.y0), float(b.x1 - b.x0), float(b.y1 - b.y0));
  return Ok;
}

Status Region::GetBounds(Rect* rect, const Graphics* g) const {
  if (rect == nullptr) return Report(InvalidParameter);
  RectF f;
  if (Status s = GetBounds(&f, g); s != Ok) return s;
  if (f.Width <= 0 || f.Height <= 0) {
    *rect = Rect();
    return Ok;
  }
  auto clampInt = [](double v) { return int32_t(std::clamp(v, -2147483648.0, 2147483647.0)); };
  int32_t x0 = clampInt(std::floor(f.X)), y0 = clampInt(std::floor(f.Y));
  int32_t x1 = clampInt(std::ceil(double(f.X) + f.Width)), y1 = clampInt(std::ceil(double(f.Y) + f.Height));
  *rect = Rect(x0, y0, int32_t(std::min<int64_t>(int64_t(x1) - x0, INT32_MAX)),
               int32_t(std::min<int64_t>(int64_t(y1) - y0, INT32_MAX)));
  return Ok;
}

bool Region::IsVisible(const PointF& point, const Graphics*) const {
  double x = point.X, y = point.Y;
  space_.Apply(x, y);
  return ClipContains(list_, x, y);
}

bool Region::IsVisible(const RectF& rect, const Graphics*) const {
  if (!list_) return true;
  return !DBox::Of(rect).Transformed(space_).Intersect(list_->bounds).IsEmpty();
}

}  // namespace vx::gdip
