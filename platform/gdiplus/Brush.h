// Brushes: solid colours, linear gradients (two colours or preset stops) and textures (a copy of
// an image, tiled). Gradients and textures carry a transform from brush space to world space.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdiplus/CairoLibrary.h"
#include "platform/gdiplus/GdiPlusEnums.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/LastStatus.h"
#include "platform/gdiplus/Image.h"
#include "platform/gdiplus/Matrix.h"
#include "platform/gdiplus/TransformOps.h"

namespace vx::gdip {

class Brush : public LastStatus {
 public:
  virtual ~Brush() = default;
  Brush& operator=(const Brush&) = delete;

  BrushType GetType() const { return type_; }
  virtual std::unique_ptr<Brush> Clone() const = 0;

  // ---- for the drawing layer ----
  // A pattern painting the brush in device space (`toDevice` maps world to device), or null with
  // a status.
  virtual cairo_pattern_t* CreatePattern(const Affine& toDevice, cairo_filter_t filter, Status* status) const = 0;

 protected:
  explicit Brush(BrushType type);
  Brush(const Brush&) = default;

 private:
  BrushType type_;
};

class SolidBrush : public Brush {
 public:
  explicit SolidBrush(const Color& color);
  std::unique_ptr<Brush> Clone() const override { return std::make_unique<SolidBrush>(*this); }
  Status GetColor(Color* color) const;
  Status SetColor(const Color& color);
  cairo_pattern_t* CreatePattern(const Affine& toDevice, cairo_filter_t filter, Status* status) const override;

 private:
  Color color_;
};

// A brush whose pattern is placed by its own transform, before the world transform.
// Changes that would make the transform non-invertible are refused.
class TransformedBrush : public Brush, public TransformOps<TransformedBrush> {
 public:
  Status SetWrapMode(WrapMode mode);
  WrapMode GetWrapMode() const { return wrap_; }

 protected:
  TransformedBrush(BrushType type, WrapMode wrap) : Brush(type), wrap_(wrap) {}
  TransformedBrush(const TransformedBrush&) = default;
  friend class TransformOps<TransformedBrush>;
  const Affine& TransformValue() const { return transform_; }
  Status SetTransformValue(const Affine& m);
  // Sets the pattern's matrix (device to brush space) and extend mode.
  Status Place(cairo_pattern_t* pattern, const Affine& toDevice) const;

  Affine transform_;
  WrapMode wrap_;
};

class LinearGradientBrush : public TransformedBrush {
 public:
  // The colour runs from `color1` at `p1` to `color2` at `p2`; the lines of equal colour are
  // perpendicular to p1-p2. Equal points give OutOfMemory.
  LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& color1, const Color& color2);
  std::unique_ptr<Brush> Clone() const override { return std::make_unique<LinearGradientBrush>(*this); }

  Status SetLinearColors(const Color& color1, const Color& color2);
  Status GetLinearColors(Color* colors) const;
  // Preset stops: at least two, positions rising from 0 to 1.
  Status SetInterpolationColors(const Color* colors, const float* positions, int32_t count);
  int32_t GetInterpolationColorCount() const { return int32_t(presetColors_.size()); }
  Status GetInterpolationColors(Color* colors, float* positions, int32_t count) const;

  cairo_pattern_t* CreatePattern(const Affine& toDevice, cairo_filter_t filter, Status* status) const override;

 private:
  PointF p1_, p2_;
  Color colors_[2];
  std::vector<Color> presetColors_;
  std::vector<float> presetPositions_;
};

class TextureBrush : public TransformedBrush {
 public:
  // Takes a copy of the image's pixels: the image may be freed afterwards.
  explicit TextureBrush(Image* image, WrapMode wrap = WrapModeTile);
  TextureBrush(const TextureBrush& other);
  ~TextureBrush() override;
  std::unique_ptr<Brush> Clone() const override { return std::make_unique<TextureBrush>(*this); }

  int32_t GetImageWidth() const { return width_; }
  int32_t GetImageHeight() const { return height_; }

  cairo_pattern_t* CreatePattern(const Affine& toDevice, cairo_filter_t filter, Status* status) const override;

 private:
  cairo_surface_t* tile_ = nullptr;
  int32_t width_ = 0, height_ = 0;
};

}  // namespace vx::gdip
