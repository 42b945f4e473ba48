// What a graphics draws on a metafile, kept as records in device (frame pixel) space for the
// EMF writer: solid opaque fills and strokes as paths, everything else (images, gradients,
// textures, translucent colours, shaped pens, dashes) as the bitmap of that one drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdiplus/DevicePath.h"
#include "platform/gdiplus/GdiPlusEnums.h"
#include "platform/gdiplus/Region.h"

namespace vx::gdip {

struct MetafileOp {
  enum Kind : uint8_t { Fill, Stroke, Patch };
  Kind kind = Fill;
  ClipList clip;     // device space; null: none
  DevicePath path;   // Fill, Stroke
  uint32_t argb = 0; // Fill, Stroke: opaque colour
  // Stroke: the pen in device pixels.
  double width = 1;
  LineCap cap = LineCapFlat;
  LineJoin join = LineJoinMiter;
  double miterLimit = 10;
  // Patch: premultiplied BGRA rows, tightly packed, placed at (x, y).
  int32_t x = 0, y = 0, w = 0, h = 0;
  std::string pixels;
};

class MetafileRecords {
 public:
  // Past these the records are dropped and the file carries the page as one bitmap.
  static constexpr uint64_t kMaxPatchBytes = uint64_t(512) << 20;
  static constexpr uint64_t kMaxPoints = uint64_t(1) << 23;

  void Add(MetafileOp op);
  const std::vector<MetafileOp>& Ops() const { return ops_; }
  // Whether the records still hold everything drawn.
  bool Complete() const { return !overflow_; }
  // Gives up the records: what was drawn is beyond what they hold.
  void Overflow();

 private:
  std::vector<MetafileOp> ops_;
  uint64_t patchBytes_ = 0;
  uint64_t points_ = 0;
  bool overflow_ = false;
};

// The part of a premultiplied ARGB32 cairo image surface that holds ink, as a patch at the
// surface's device position (x0, y0); false when nothing was drawn.
bool PatchFromSurface(cairo_surface_t* surface, int32_t x0, int32_t y0, MetafileOp* op);

}  // namespace vx::gdip
