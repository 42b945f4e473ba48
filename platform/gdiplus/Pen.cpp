#include "platform/gdiplus/Pen.h"

#include <cmath>

namespace vx::gdip {

Pen::Pen(const Color& color, float width) : color_(color) {
  if (!IsGdiplusStarted()) {
    Report(GdiplusNotInitialized);
  } else if (!(width >= 0) || !std::isfinite(width)) {
    Report(InvalidParameter);
  } else {
    width_ = width;
  }
}

Status Pen::SetColor(const Color& color) {
  color_ = color;
  return Ok;
}

Status Pen::GetColor(Color* color) const {
  if (color == nullptr) return Report(InvalidParameter);
  *color = color_;
  return Ok;
}

Status Pen::SetBrush(const Brush* brush) {
  brush_ = brush ? std::shared_ptr<const Brush>(brush->Clone()) : nullptr;
  return Ok;
}

Status Pen::SetWidth(float width) {
  if (!(width >= 0) || !std::isfinite(width)) return Report(InvalidParameter);
  width_ = width;
  return Ok;
}

Status Pen::SetLineCap(LineCap startCap, LineCap endCap, DashCap dashCap) {
  startCap_ = startCap;
  endCap_ = endCap;
  return SetDashCap(dashCap);
}

Status Pen::SetStartCap(LineCap cap) {
  startCap_ = cap;
  return Ok;
}

Status Pen::SetEndCap(LineCap cap) {
  endCap_ = cap;
  return Ok;
}

Status Pen::SetDashCap(DashCap cap) {
  if (cap != DashCapFlat && cap != DashCapRound && cap != DashCapTriangle) return Report(InvalidParameter);
  dashCap_ = cap;
  return Ok;
}

Status Pen::SetLineJoin(LineJoin join) {
  if (join < LineJoinMiter || join > LineJoinMiterClipped) return Report(InvalidParameter);
  join_ = join;
  return Ok;
}

Status Pen::SetMiterLimit(float limit) {
  if (std::isnan(limit)) return Report(InvalidParameter);
  miterLimit_ = limit < 1.0f ? 1.0f : limit;
  return Ok;
}

Status Pen::SetDashPattern(const float* dashes, int32_t count) {
  if (dashes == nullptr || count <= 0) return Report(InvalidParameter);
  bool any = false;
  for (int32_t i = 0; i < count; ++i) {
    if (!std::isfinite(dashes[i]) || dashes[i] < 0) return Report(InvalidParameter);
    any = any || dashes[i] > 0;
  }
  if (!any) return Report(InvalidParameter);
  dashes_.assign(dashes, dashes + count);
  dashStyle_ = DashStyleCustom;
  return Ok;
}

Status Pen::SetDashStyle(DashStyle style) {
  switch (style) {
    case DashStyleSolid: dashes_.clear(); break;
    case DashStyleDash: dashes_ = {3, 1}; break;
    case DashStyleDot: dashes_ = {1, 1}; break;
    case DashStyleDashDot: dashes_ = {3, 1, 1, 1}; break;
    case DashStyleDashDotDot: dashes_ = {3, 1, 1, 1, 1, 1}; break;
    case DashStyleCustom:
      if (dashes_.empty()) dashes_ = {1};
      break;
    default: return Report(InvalidParameter);
  }
  dashStyle_ = style;
  return Ok;
}

Status Pen::GetDashPattern(float* dashes, int32_t count) const {
  if (dashes == nullptr || count < int32_t(dashes_.size())) return Report(InvalidParameter);
  for (size_t i = 0; i < dashes_.size(); ++i) dashes[i] = dashes_[i];
  return Ok;
}

Status Pen::SetDashOffset(float offset) {
  if (!std::isfinite(offset)) return Report(InvalidParameter);
  dashOffset_ = offset;
  return Ok;
}

Status Pen::SetTransformValue(const Affine& m) {
  if (!m.IsInvertible()) return Report(InvalidParameter);
  transform_ = m;
  return Ok;
}

}  // namespace vx::gdip
