// Pens: colour, width in world units (0 draws one device pixel), caps, join, miter limit,
// a dash pattern and offset counted in pen widths, and a transform applied before the world's.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdiplus/Brush.h"
#include "platform/gdiplus/GdiPlusEnums.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/LastStatus.h"
#include "platform/gdiplus/Matrix.h"
#include "platform/gdiplus/TransformOps.h"

namespace vx::gdip {

class Pen : public TransformOps<Pen>, public LastStatus {
 public:
  explicit Pen(const Color& color, float width = 1.0f);
  Pen(const Pen&) = default;

  std::unique_ptr<Pen> Clone() const { return std::make_unique<Pen>(*this); }

  Status SetColor(const Color& color);
  Status GetColor(Color* color) const;
  // A brush that paints the stroke instead of the colour (the pen keeps a copy); null returns
  // to the colour.
  Status SetBrush(const Brush* brush);
  const Brush* GetBrush() const { return brush_.get(); }
  // Negative or non-finite widths are refused.
  Status SetWidth(float width);
  float GetWidth() const { return width_; }

  Status SetLineCap(LineCap startCap, LineCap endCap, DashCap dashCap);
  Status SetStartCap(LineCap cap);
  Status SetEndCap(LineCap cap);
  Status SetDashCap(DashCap cap);
  LineCap GetStartCap() const { return startCap_; }
  LineCap GetEndCap() const { return endCap_; }
  DashCap GetDashCap() const { return dashCap_; }
  Status SetLineJoin(LineJoin join);
  LineJoin GetLineJoin() const { return join_; }
  // Limits below 1 count as 1.
  Status SetMiterLimit(float limit);
  float GetMiterLimit() const { return miterLimit_; }

  // Entries in pen widths. At least one entry; none negative or non-finite, not all zero.
  Status SetDashPattern(const float* dashes, int32_t count);
  Status SetDashStyle(DashStyle style);
  DashStyle GetDashStyle() const { return dashStyle_; }
  int32_t GetDashPatternCount() const { return int32_t(dashes_.size()); }
  Status GetDashPattern(float* dashes, int32_t count) const;
  Status SetDashOffset(float offset);
  float GetDashOffset() const { return dashOffset_; }

  // The pen transform (TransformOps); changes that would make it non-invertible are refused.
  const Affine& Transform() const { return transform_; }
  // The dash pattern in force (empty for solid lines).
  const std::vector<float>& Dashes() const { return dashes_; }

 private:
  friend class TransformOps<Pen>;
  const Affine& TransformValue() const { return transform_; }
  Status SetTransformValue(const Affine& m);

  Color color_;
  std::shared_ptr<const Brush> brush_;
  float width_ = 1.0f;
  LineCap startCap_ = LineCapFlat;
  LineCap endCap_ = LineCapFlat;
  DashCap dashCap_ = DashCapFlat;
  LineJoin join_ = LineJoinMiter;
  float miterLimit_ = 10.0f;
  DashStyle dashStyle_ = DashStyleSolid;
  std::vector<float> dashes_;
  float dashOffset_ = 0.0f;
  Affine transform_;
};

}  // namespace vx::gdip
