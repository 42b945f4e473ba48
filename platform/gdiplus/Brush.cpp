#include "platform/gdiplus/Brush.h"

#include <cmath>
#include <utility>

#include "platform/gdiplus/ImageSource.h"

namespace vx::gdip {
namespace {

void AddStop(cairo_pattern_t* p, double offset, const Color& c) {
  Cairo().cairo_pattern_add_color_stop_rgba(p, offset, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0,
                                    c.GetA() / 255.0);
}

cairo_extend_t ExtendFor(WrapMode mode) {
  switch (mode) {
    case WrapModeTile: return CAIRO_EXTEND_REPEAT;
    case WrapModeClamp: return CAIRO_EXTEND_NONE;
    default: return CAIRO_EXTEND_REFLECT;
  }
}

cairo_pattern_t* Checked(cairo_pattern_t* p, Status* status) {
  if (Cairo().cairo_pattern_status(p) == CAIRO_STATUS_SUCCESS) {
    *status = Ok;
    return p;
  }
  Cairo().cairo_pattern_destroy(p);
  *status = OutOfMemory;
  return nullptr;
}

}  // namespace

Brush::Brush(BrushType type) : type_(type) {
  if (!IsGdiplusStarted()) Report(GdiplusNotInitialized);
}

// ---- SolidBrush ----

SolidBrush::SolidBrush(const Color& color) : Brush(BrushTypeSolidColor), color_(color) {}

Status SolidBrush::GetColor(Color* color) const {
  if (color == nullptr) return Report(InvalidParameter);
  *color = color_;
  return Ok;
}

Status SolidBrush::SetColor(const Color& color) {
  color_ = color;
  return Ok;
}

cairo_pattern_t* SolidBrush::CreatePattern(const Affine&, cairo_filter_t, Status* status) const {
  return Checked(Cairo().cairo_pattern_create_rgba(color_.GetR() / 255.0, color_.GetG() / 255.0, color_.GetB() / 255.0,
                                           color_.GetA() / 255.0),
                 status);
}

// ---- TransformedBrush ----

Status TransformedBrush::SetTransformValue(const Affine& m) {
  if (!m.IsInvertible()) return Report(InvalidParameter);
  transform_ = m;
  return Ok;
}

Status TransformedBrush::SetWrapMode(WrapMode mode) {
  if (mode < WrapModeTile || mode > WrapModeClamp) return Report(InvalidParameter);
  wrap_ = mode;
  return Ok;
}

Status TransformedBrush::Place(cairo_pattern_t* pattern, const Affine& toDevice) const {
  const Affine brushToDevice = Then(transform_, toDevice);
  if (!brushToDevice.IsInvertible()) return InvalidParameter;
  const Affine inv = brushToDevice.Inverse();
  cairo_matrix_t m{inv.a, inv.b, inv.c, inv.d, inv.e, inv.f};
  Cairo().cairo_pattern_set_matrix(pattern, &m);
  Cairo().cairo_pattern_set_extend(pattern, ExtendFor(wrap_));
  return Ok;
}

// ---- LinearGradientBrush ----

LinearGradientBrush::LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& color1,
                                         const Color& color2)
    : TransformedBrush(BrushTypeLinearGradient, WrapModeTile), p1_(p1), p2_(p2), colors_{color1, color2} {
  if (!std::isfinite(p1.X) || !std::isfinite(p1.Y) || !std::isfinite(p2.X) || !std::isfinite(p2.Y))
    Report(InvalidParameter);
  else if (p1.X == p2.X && p1.Y == p2.Y)
    Report(OutOfMemory);
}

Status LinearGradientBrush::SetLinearColors(const Color& color1, const Color& color2) {
  colors_[0] = color1;
  colors_[1] = color2;
  return Ok;
}

Status LinearGradientBrush::GetLinearColors(Color* colors) const {
  if (colors == nullptr) return Report(InvalidParameter);
  colors[0] = colors_[0];
  colors[1] = colors_[1];
  return Ok;
}

Status LinearGradientBrush::SetInterpolationColors(const Color* colors, const float* positions, int32_t count) {
  if (colors == nullptr || positions == nullptr || count < 2 || positions[0] != 0.0f ||
      positions[count - 1] != 1.0f)
    return Report(InvalidParameter);
  for (int32_t i = 1; i < count; ++i)
    if (!(positions[i] >= positions[i - 1])) return Report(InvalidParameter);
  presetColors_.assign(colors, colors + count);
  presetPositions_.assign(positions, positions + count);
  return Ok;
}

Status LinearGradientBrush::GetInterpolationColors(Color* colors, float* positions, int32_t count) const {
  if (colors == nullptr || positions == nullptr || count < int32_t(presetColors_.size()))
    return Report(InvalidParameter);
  for (size_t i = 0; i < presetColors_.size(); ++i) {
    colors[i] = presetColors_[i];
    positions[i] = presetPositions_[i];
  }
  return Ok;
}

cairo_pattern_t* LinearGradientBrush::CreatePattern(const Affine& toDevice, cairo_filter_t, Status* status) const {
  if (p1_.X == p2_.X && p1_.Y == p2_.Y) {
    *status = OutOfMemory;
    return nullptr;
  }
  cairo_pattern_t* p = Cairo().cairo_pattern_create_linear(p1_.X, p1_.Y, p2_.X, p2_.Y);
  if (presetColors_.empty()) {
    AddStop(p, 0, colors_[0]);
    AddStop(p, 1, colors_[1]);
  } else {
    for (size_t i = 0; i < presetColors_.size(); ++i) AddStop(p, presetPositions_[i], presetColors_[i]);
  }
  if (Status s = Place(p, toDevice); s != Ok) {
    Cairo().cairo_pattern_destroy(p);
    *status = s;
    return nullptr;
  }
  return Checked(p, status);
}

// ---- TextureBrush ----

TextureBrush::TextureBrush(Image* image, WrapMode wrap) : TransformedBrush(BrushTypeTextureFill, wrap) {
  if (!IsGdiplusStarted()) return;  // reported by Brush
  if (wrap < WrapModeTile || wrap > WrapModeClamp) {
    Report(InvalidParameter);
    return;
  }
  ImageSource src, copy;
  Status s = AcquireImageSource(image, &src);
  if (s == Ok) s = RasterCopy(src, nullptr, nullptr, &copy);
  if (s != Ok) {
    Report(s);
    return;
  }
  tile_ = std::exchange(copy.surface, nullptr);
  width_ = copy.width;
  height_ = copy.height;
}

TextureBrush::TextureBrush(const TextureBrush& other)
    : TransformedBrush(other), tile_(other.tile_ ? Cairo().cairo_surface_reference(other.tile_) : nullptr),
      width_(other.width_), height_(other.height_) {}

TextureBrush::~TextureBrush() {
  if (tile_ != nullptr) Cairo().cairo_surface_destroy(tile_);
}

cairo_pattern_t* TextureBrush::CreatePattern(const Affine& toDevice, cairo_filter_t filter, Status* status) const {
  if (tile_ == nullptr) {
    *status = InvalidParameter;
    return nullptr;
  }
  cairo_pattern_t* p = Cairo().cairo_pattern_create_for_surface(tile_);
  Cairo().cairo_pattern_set_filter(p, filter);
  if (Status s = Place(p, toDevice); s != Ok) {
    Cairo().cairo_pattern_destroy(p);
    *status = s;
    return nullptr;
  }
  return Checked(p, status);
}

}  // namespace vx::gdip
