#include "platform/gdiplus/MetafileEmfRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vx::gdip {
namespace {

constexpr uint32_t kBrushHandle = 1, kPenHandle = 2;

int32_t Logical(double v) {
  const double s = std::round(v * kEmfSubpixels);
  return int32_t(std::clamp(s, -2147483000.0, 2147483000.0));
}

U_POINTL At(const DPoint& p) { return U_POINTL{Logical(p.x), Logical(p.y)}; }

U_RECTL Bounds(const DBox& b) {
  return U_RECTL{int32_t(std::floor(std::clamp(b.x0, -1e9, 1e9))), int32_t(std::floor(std::clamp(b.y0, -1e9, 1e9))),
                 int32_t(std::ceil(std::clamp(b.x1, -1e9, 1e9))), int32_t(std::ceil(std::clamp(b.y1, -1e9, 1e9)))};
}

U_COLORREF ColorRef(uint32_t argb) {
  return Uemf().colorref3_set((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

class EmfWriter {
 public:
  explicit EmfWriter(TEmfBuffer& emf) : emf_(emf) {}

  bool Op(const MetafileOp& op) {
    if (!Clip(op.clip)) return false;
    switch (op.kind) {
      case MetafileOp::Fill:
        return Brush(op.argb) && Pen(nullptr) && FillMode(op.path.fillMode) && PathRecords(op.path) &&
               emf_.Append(Uemf().U_EMRFILLPATH_set(Bounds(op.path.bounds)));
      case MetafileOp::Stroke:
        return BrushNone() && Pen(&op) && PathRecords(op.path) &&
               emf_.Append(Uemf().U_EMRSTROKEPATH_set(Bounds(op.path.bounds)));
      case MetafileOp::Patch: return Patch(op);
    }
    return false;
  }
  bool Finish() { return !clipped_ || emf_.Append(Uemf().U_EMRRESTOREDC_set(-1)); }

 private:
  // The path as BEGINPATH, figures, ENDPATH.
  bool PathRecords(const DevicePath& path) {
    if (!emf_.Append(Uemf().U_EMRBEGINPATH_set())) return false;
    std::vector<U_POINTL> run;
    bool bezier = false;
    auto flush = [&] {
      if (run.empty()) return true;
      const U_RECTL none{0, 0, -1, -1};
      char* r = bezier ? Uemf().U_EMRPOLYBEZIERTO_set(none, uint32_t(run.size()), run.data())
                       : Uemf().U_EMRPOLYLINETO_set(none, uint32_t(run.size()), run.data());
      run.clear();
      return emf_.Append(r);
    };
    for (size_t i = 0; i < path.pts.size(); ++i) {
      const uint8_t type = path.types[i] & PathPointTypePathTypeMask;
      if (type == PathPointTypeStart) {
        if (!flush() || !emf_.Append(Uemf().U_EMRMOVETOEX_set(At(path.pts[i])))) return false;
      } else {
        const bool isBezier = type == PathPointTypeBezier;
        if (isBezier != bezier && !flush()) return false;
        bezier = isBezier;
        run.push_back(At(path.pts[i]));
      }
      if ((path.types[i] & PathPointTypeCloseSubpath) && (!flush() || !emf_.Append(Uemf().U_EMRCLOSEFIGURE_set())))
        return false;
    }
    return flush() && emf_.Append(Uemf().U_EMRENDPATH_set());
  }

  bool FillMode(FillMode mode) {
    const uint32_t m = mode == FillModeWinding ? U_WINDING : U_ALTERNATE;
    if (m == fillMode_) return true;
    fillMode_ = m;
    return emf_.Append(Uemf().U_EMRSETPOLYFILLMODE_set(m));
  }

  bool Brush(uint32_t argb) {
    if (brushSet_ && brush_ == argb) return true;
    if (brushSet_ && (!emf_.Append(Uemf().U_EMRSELECTOBJECT_set(U_NULL_BRUSH)) ||
                      !emf_.Append(Uemf().U_EMRDELETEOBJECT_set(kBrushHandle))))
      return false;
    brush_ = argb;
    brushSet_ = true;
    return emf_.Append(Uemf().U_EMRCREATEBRUSHINDIRECT_set(kBrushHandle, Uemf().logbrush_set(U_BS_SOLID, ColorRef(argb), 0))) &&
           emf_.Append(Uemf().U_EMRSELECTOBJECT_set(kBrushHandle));
  }
  bool BrushNone() {
    if (brushSet_ && (!emf_.Append(Uemf().U_EMRSELECTOBJECT_set(U_NULL_BRUSH)) ||
                      !emf_.Append(Uemf().U_EMRDELETEOBJECT_set(kBrushHandle))))
      return false;
    brushSet_ = false;
    return true;
  }

  // A geometric pen for `op`, or the null pen.
  bool Pen(const MetafileOp* op) {
    if (op == nullptr) {
      if (penSet_ && !DropPen()) return false;
      return nullPen_ || (nullPen_ = emf_.Append(Uemf().U_EMRSELECTOBJECT_set(U_NULL_PEN)));
    }
    const int32_t width = std::max(1, Logical(op->width));
    uint32_t style = U_PS_GEOMETRIC | U_PS_SOLID;
    style |= op->cap == LineCapRound || op->cap == LineCapRoundAnchor ? U_PS_ENDCAP_ROUND
             : op->cap == LineCapSquare || op->cap == LineCapSquareAnchor ? U_PS_ENDCAP_SQUARE
                                                                          : U_PS_ENDCAP_FLAT;
    style |= op->join == LineJoinRound ? U_PS_JOIN_ROUND : op->join == LineJoinBevel ? U_PS_JOIN_BEVEL : U_PS_JOIN_MITER;
    const uint32_t miter = uint32_t(std::clamp(std::lround(op->miterLimit), 1L, 1000L));
    if (penSet_ && penStyle_ == style && penWidth_ == width && penColour_ == op->argb && penMiter_ == miter)
      return true;
    if (penSet_ && !DropPen()) return false;
    PU_EXTLOGPEN elp = Uemf().extlogpen_set(style, uint32_t(width), U_BS_SOLID, ColorRef(op->argb), 0, 0, nullptr);
    if (elp == nullptr) return false;
    const bool ok = emf_.Append(Uemf().U_EMREXTCREATEPEN_set(kPenHandle, nullptr, 0, nullptr, elp));
    std::free(elp);
    if (!ok || !emf_.Append(Uemf().U_EMRSELECTOBJECT_set(kPenHandle))) return false;
    if (miter != penMiter_ && !emf_.Append(Uemf().U_EMRSETMITERLIMIT_set(miter))) return false;
    penSet_ = true;
    nullPen_ = false;
    penStyle_ = style;
    penWidth_ = width;
    penColour_ = op->argb;
    penMiter_ = miter;
    return true;
  }
  bool DropPen() {
    penSet_ = false;
    return emf_.Append(Uemf().U_EMRSELECTOBJECT_set(U_NULL_PEN)) && emf_.Append(Uemf().U_EMRDELETEOBJECT_set(kPenHandle)) &&
           (nullPen_ = true);
  }

  // The clip of the next drawing: the saved state restored, then each path intersected. Only
  // stock objects are selected across a save or restore; pen, brush and fill mode are set
  // afresh after it.
  bool Clip(const ClipList& clip) {
    if (clip == clip_) return true;
    if (!BrushNone() || (penSet_ && !DropPen())) return false;
    if (clipped_) {
      if (!emf_.Append(Uemf().U_EMRRESTOREDC_set(-1))) return false;
      fillMode_ = 0;
    }
    clip_ = clip;
    clipped_ = clip != nullptr;
    if (!clipped_) return true;
    if (!emf_.Append(Uemf().U_EMRSAVEDC_set())) return false;
    bool first = true;
    for (const ClipNode* n = clip.get(); n != nullptr; n = n->next.get()) {
      if (!FillMode(n->path.fillMode) || !PathRecords(n->path) ||
          !emf_.Append(Uemf().U_EMRSELECTCLIPPATH_set(first ? U_RGN_COPY : U_RGN_AND)))
        return false;
      first = false;
    }
    return true;
  }

  // A premultiplied bitmap blended over what is drawn.
  bool Patch(const MetafileOp& op) {
    const uint32_t rowBytes = uint32_t(op.w) * 4;
    std::string dib(size_t(rowBytes) * op.h, '\0');
    for (int32_t y = 0; y < op.h; ++y)
      std::memcpy(dib.data() + size_t(op.h - 1 - y) * rowBytes, op.pixels.data() + size_t(y) * rowBytes, rowBytes);
    U_BITMAPINFOHEADER bih =
        Uemf().bitmapinfoheader_set(op.w, op.h, 1, U_BCBM_COLOR32, U_BI_RGB, uint32_t(dib.size()), 0, 0, 0, 0);
    PU_BITMAPINFO bmi = Uemf().bitmapinfo_set(bih, nullptr);
    if (bmi == nullptr) return false;
    const U_RECTL bounds{op.x, op.y, op.x + op.w - 1, op.y + op.h - 1};
    const U_BLEND blend{0, 0, 255, U_AC_SRC_ALPHA};
    const U_XFORM identity{1, 0, 0, 1, 0, 0};
    char* record = Uemf().U_EMRALPHABLEND_set(bounds, U_POINTL{op.x * kEmfSubpixels, op.y * kEmfSubpixels},
                                       U_POINTL{op.w * kEmfSubpixels, op.h * kEmfSubpixels}, U_POINTL{0, 0},
                                       U_POINTL{op.w, op.h}, identity, ColorRef(0), U_DIB_RGB_COLORS, blend, bmi,
                                       uint32_t(dib.size()), dib.data());
    std::free(bmi);
    return emf_.Append(record);
  }

  TEmfBuffer& emf_;
  ClipList clip_;
  bool clipped_ = false;
  uint32_t fillMode_ = 0;
  bool brushSet_ = false;
  uint32_t brush_ = 0;
  bool penSet_ = false, nullPen_ = false;
  uint32_t penStyle_ = 0, penColour_ = 0, penMiter_ = 10;
  int32_t penWidth_ = 0;
};

}  // namespace

bool AppendEmfRecords(TEmfBuffer& emf, const MetafileRecords& records) {
  // Logical units of 1/16 pixel.
  const float k = 1.0f / kEmfSubpixels;
  if (!emf.Append(Uemf().U_EMRSETWORLDTRANSFORM_set(U_XFORM{k, 0, 0, k, 0, 0})) ||
      !emf.Append(Uemf().U_EMRSETBKMODE_set(U_TRANSPARENT)))
    return false;
  EmfWriter w(emf);
  for (const MetafileOp& op : records.Ops())
    if (!w.Op(op)) return false;
  return w.Finish();
}

}  // namespace vx::gdip
