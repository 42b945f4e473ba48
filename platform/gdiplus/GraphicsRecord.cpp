// Graphics: the records kept beside the drawing on a metafile target.
#include <algorithm>
#include <cmath>

#include "platform/gdiplus/Graphics.h"

namespace vx::gdip {

bool Graphics::RecordsAsPath(const Brush* brush, Color* color) const {
  if (compositingMode_ != CompositingModeSourceOver) return false;
  if (brush != nullptr) {
    const auto* solid = dynamic_cast<const SolidBrush*>(brush);
    if (solid == nullptr || solid->GetColor(color) != Ok) return false;
  }
  return color->GetA() == 255;
}

void Graphics::RecordPath(MetafileOp op) {
  MetafileRecords* records = Records();
  if (records == nullptr || op.path.Empty()) return;
  op.clip = clip_;
  records->Add(std::move(op));
}

cairo_surface_t* Graphics::BeginPatch(const DBox& box, TileContext* t) {
  MetafileRecords* records = Records();
  if (records == nullptr || !records->Complete()) return nullptr;
  DBox area = box;
  bool bounded = false;
  const DBox frame = target_->Area(&bounded);
  if (bounded) area = area.Intersect(frame);
  if (clip_) area = area.Intersect(clip_->bounds);
  if (area.IsEmpty()) return nullptr;
  const double x0 = std::floor(area.x0), y0 = std::floor(area.y0);
  const double x1 = std::ceil(area.x1), y1 = std::ceil(area.y1);
  if (!(x1 - x0 <= kMaxSurfaceSide) || !(y1 - y0 <= kMaxSurfaceSide) ||
      (x1 - x0) * (y1 - y0) * 4 > double(MetafileRecords::kMaxPatchBytes)) {
    records->Overflow();  // beyond what a bitmap record holds: the file carries the page
    return nullptr;
  }
  cairo_surface_t* s = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(x1 - x0), int(y1 - y0));
  if (Cairo().cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    Cairo().cairo_surface_destroy(s);
    records->Overflow();
    return nullptr;
  }
  Cairo().cairo_surface_set_device_offset(s, -x0, -y0);
  t->cr = Cairo().cairo_create(s);
  return s;
}

void Graphics::EndPatch(cairo_surface_t* s, TileContext* t) {
  const bool ok = Cairo().cairo_status(t->cr) == CAIRO_STATUS_SUCCESS;
  Cairo().cairo_destroy(t->cr);
  t->cr = nullptr;
  double dx = 0, dy = 0;
  Cairo().cairo_surface_get_device_offset(s, &dx, &dy);
  MetafileOp op;
  if (ok && PatchFromSurface(s, int32_t(-dx), int32_t(-dy), &op)) {
    op.clip = clip_;
    Records()->Add(std::move(op));
  }
  Cairo().cairo_surface_destroy(s);
}

}  // namespace vx::gdip
