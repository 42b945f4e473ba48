// The EMF+ part of a metafile's records.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gdiplus/MetafileEmfRecords.h"
#include "platform/gdiplus/codecs/PngEncoder.h"

namespace vx::gdip {
namespace {

constexpr uint32_t kPlusVersion = (U_GFVR_PMF << 12) | 2;
constexpr uint32_t kPathId = 0, kClipPathId = 1, kPenId = 2, kImageId = 3;

float Coord(double v) { return float(std::clamp(v, -1e30, 1e30)); }

// `path` as EMF+ path object `id`.
bool PathObject(TEmfBuffer& emf, uint32_t id, const DevicePath& path) {
  std::vector<U_PMF_POINTF> pts(path.pts.size());
  for (size_t i = 0; i < pts.size(); ++i) pts[i] = U_PMF_POINTF{Coord(path.pts[i].x), Coord(path.pts[i].y)};
  U_PSEUDO_OBJ* points = Uemf().U_PMF_POINTF_set(uint32_t(pts.size()), pts.data());
  U_PSEUDO_OBJ* types = Uemf().U_PMF_PATHPOINTTYPE_set(uint32_t(path.types.size()), path.types.data());
  U_PSEUDO_OBJ* obj = points && types ? Uemf().U_PMF_PATH_set(kPlusVersion, points, types) : nullptr;
  Uemf().U_PO_free(&points);
  Uemf().U_PO_free(&types);
  if (obj == nullptr) return false;
  U_PSEUDO_OBJ* record = Uemf().U_PMR_OBJECT_PO_set(id, obj);
  Uemf().U_PO_free(&obj);
  return emf.AppendPlus(record);
}

U_PSEUDO_OBJ* Argb(uint32_t argb) {
  return Uemf().U_PMF_ARGB_set(uint8_t(argb >> 24), uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb));
}

int32_t CapOf(LineCap cap) {
  switch (cap) {
    case LineCapRound:
    case LineCapRoundAnchor: return U_LCT_Round;
    case LineCapSquare:
    case LineCapSquareAnchor: return U_LCT_Square;
    default: return U_LCT_Flat;
  }
}

bool PenObject(TEmfBuffer& emf, const MetafileOp& op) {
  const uint32_t join = op.join == LineJoinRound ? U_LJT_Round : op.join == LineJoinBevel ? U_LJT_Bevel : U_LJT_Miter;
  U_PSEUDO_OBJ* optional =
      Uemf().U_PMF_PENOPTIONALDATA_set(U_PD_StartCap | U_PD_EndCap | U_PD_Join | U_PD_MiterLimit, nullptr, CapOf(op.cap),
                                CapOf(op.cap), join, float(op.miterLimit), 0, 0, 0, nullptr, 0, nullptr, nullptr, nullptr);
  U_PSEUDO_OBJ* data = optional ? Uemf().U_PMF_PENDATA_set(U_UT_World, float(op.width), optional) : nullptr;
  U_PSEUDO_OBJ* colour = Argb(op.argb);
  U_PSEUDO_OBJ* solid = colour ? Uemf().U_PMF_SOLIDBRUSHDATA_set(colour) : nullptr;
  U_PSEUDO_OBJ* brush = solid ? Uemf().U_PMF_BRUSH_set(kPlusVersion, solid) : nullptr;
  U_PSEUDO_OBJ* pen = data && brush ? Uemf().U_PMF_PEN_set(kPlusVersion, data, brush) : nullptr;
  for (U_PSEUDO_OBJ** p : {&optional, &data, &colour, &solid, &brush}) Uemf().U_PO_free(p);
  if (pen == nullptr) return false;
  U_PSEUDO_OBJ* record = Uemf().U_PMR_OBJECT_PO_set(kPenId, pen);
  Uemf().U_PO_free(&pen);
  return emf.AppendPlus(record);
}

class PlusWriter {
 public:
  explicit PlusWriter(TEmfBuffer& emf) : emf_(emf) {}

  bool Op(const MetafileOp& op) {
    if (op.clip != clip_ && !Clip(op.clip)) return false;
    switch (op.kind) {
      case MetafileOp::Fill: {
        if (!PathObject(emf_, kPathId, op.path)) return false;
        U_PSEUDO_OBJ* colour = Argb(op.argb);
        U_PSEUDO_OBJ* record = colour ? Uemf().U_PMR_FILLPATH_set(kPathId, colour) : nullptr;
        Uemf().U_PO_free(&colour);
        return emf_.AppendPlus(record);
      }
      case MetafileOp::Stroke:
        if (!(penSet_ && SamePen(op, pen_))) {
          if (!PenObject(emf_, op)) return false;
          pen_ = op;
          pen_.path = DevicePath{};
          pen_.clip.reset();
          penSet_ = true;
        }
        return PathObject(emf_, kPathId, op.path) && emf_.AppendPlus(Uemf().U_PMR_DRAWPATH_set(kPathId, kPenId));
      case MetafileOp::Patch:
        return AppendPlusBitmap(emf_, kImageId, reinterpret_cast<const uint8_t*>(op.pixels.data()), op.w, op.h,
                                op.w * 4, op.x, op.y);
    }
    return false;
  }

 private:
  static bool SamePen(const MetafileOp& a, const MetafileOp& b) {
    return a.argb == b.argb && a.width == b.width && a.cap == b.cap && a.join == b.join && a.miterLimit == b.miterLimit;
  }
  bool Clip(const ClipList& clip) {
    clip_ = clip;
    if (!emf_.AppendPlus(Uemf().U_PMR_RESETCLIP_set())) return false;
    bool first = true;
    for (const ClipNode* n = clip.get(); n != nullptr; n = n->next.get()) {
      if (!PathObject(emf_, kClipPathId, n->path) ||
          !emf_.AppendPlus(Uemf().U_PMR_SETCLIPPATH_set(kClipPathId, first ? U_CM_Replace : U_CM_Intersect)))
        return false;
      first = false;
    }
    return true;
  }

  TEmfBuffer& emf_;
  ClipList clip_;
  MetafileOp pen_;
  bool penSet_ = false;
};

}  // namespace

bool AppendPlusBitmap(TEmfBuffer& emf, uint32_t id, const uint8_t* pixels, int32_t width, int32_t height,
                      int32_t stride, int32_t x, int32_t y) {
  // Straight alpha for the PNG.
  std::string straight(size_t(width) * height * 4, '\0');
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* s = pixels + size_t(row) * stride;
    auto* d = reinterpret_cast<uint8_t*>(straight.data()) + size_t(row) * width * 4;
    for (int32_t i = 0; i < width; ++i, s += 4, d += 4) {
      const uint32_t a = s[3];
      for (int k = 0; k < 3; ++k) d[k] = a == 0 ? 0 : uint8_t(std::min<uint32_t>(255, (s[k] * 255 + a / 2) / a));
      d[3] = uint8_t(a);
    }
  }
  codecs::ImageView view;
  view.width = width;
  view.height = height;
  view.stride = width * 4;
  view.format = codecs::ViewFormat::BGRA32;
  view.scan0 = reinterpret_cast<const uint8_t*>(straight.data());
  codecs::MemorySink png;
  if (!codecs::EncodePng(view, png).ok() || png.bytes.size() > uint64_t(INT32_MAX)) return false;
  U_PMF_BITMAP bitmap{width, height, 0, 0, U_BDT_Compressed};
  U_PSEUDO_OBJ* data = Uemf().U_PMF_COMPRESSEDIMAGE_set(int32_t(png.bytes.size()), png.bytes.data());
  U_PSEUDO_OBJ* bmp = data ? Uemf().U_PMF_BITMAP_set(&bitmap, data) : nullptr;
  Uemf().U_PO_free(&data);
  U_PSEUDO_OBJ* image = bmp ? Uemf().U_PMF_IMAGE_set(kPlusVersion, bmp) : nullptr;
  Uemf().U_PO_free(&bmp);
  if (!image) return false;
  U_PSEUDO_OBJ* object = Uemf().U_PMR_OBJECT_PO_set(id, image);
  Uemf().U_PO_free(&image);
  if (!emf.AppendPlus(object)) return false;
  U_PSEUDO_OBJ* src = Uemf().U_PMF_RECTF4_set(0, 0, float(width), float(height));
  U_PSEUDO_OBJ* dst = Uemf().U_PMF_RECTF4_set(float(x), float(y), float(width), float(height));
  U_PSEUDO_OBJ* draw = src && dst ? Uemf().U_PMR_DRAWIMAGE_set(id, -1, U_UT_Pixel, src, dst) : nullptr;
  Uemf().U_PO_free(&src);
  Uemf().U_PO_free(&dst);
  return emf.AppendPlus(draw);
}

bool AppendPlusRecords(TEmfBuffer& emf, const MetafileRecords& records) {
  PlusWriter w(emf);
  for (const MetafileOp& op : records.Ops())
    if (!w.Op(op)) return false;
  return true;
}

}  // namespace vx::gdip
