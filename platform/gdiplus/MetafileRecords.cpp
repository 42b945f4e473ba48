#include "platform/gdiplus/MetafileRecords.h"

#include <algorithm>
#include <cstring>

#include "platform/gdiplus/CairoLibrary.h"

namespace vx::gdip {

void MetafileRecords::Add(MetafileOp op) {
  if (overflow_) return;
  patchBytes_ += op.pixels.size();
  points_ += op.path.pts.size();
  for (const ClipNode* n = op.clip.get(); n != nullptr; n = n->next.get()) points_ += n->path.pts.size();
  if (patchBytes_ > kMaxPatchBytes || points_ > kMaxPoints) {
    Overflow();
    return;
  }
  ops_.push_back(std::move(op));
}

void MetafileRecords::Overflow() {
  overflow_ = true;
  ops_.clear();
  ops_.shrink_to_fit();
}

bool PatchFromSurface(cairo_surface_t* surface, int32_t x0, int32_t y0, MetafileOp* op) {
  Cairo().cairo_surface_flush(surface);
  const int32_t w = Cairo().cairo_image_surface_get_width(surface), h = Cairo().cairo_image_surface_get_height(surface);
  const int32_t stride = Cairo().cairo_image_surface_get_stride(surface);
  const uint8_t* data = Cairo().cairo_image_surface_get_data(surface);
  if (data == nullptr) return false;
  int32_t left = w, right = -1, top = h, bottom = -1;
  for (int32_t y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    int32_t first = 0;
    while (first < w && row[first] == 0) ++first;
    if (first == w) continue;
    int32_t last = w - 1;
    while (row[last] == 0) --last;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return false;
  op->kind = MetafileOp::Patch;
  op->x = x0 + left;
  op->y = y0 + top;
  op->w = right - left + 1;
  op->h = bottom - top + 1;
  op->pixels.resize(size_t(op->w) * op->h * 4);
  for (int32_t y = 0; y < op->h; ++y)
    std::memcpy(op->pixels.data() + size_t(y) * op->w * 4, data + size_t(top + y) * stride + size_t(left) * 4,
                size_t(op->w) * 4);
  return true;
}

}  // namespace vx::gdip
