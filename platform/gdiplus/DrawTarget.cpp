#include "platform/gdiplus/DrawTarget.h"

#include <cstring>

#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/ImageSource.h"
#include "platform/gdiplus/Metafile.h"
#include "platform/gdiplus/PixelConvert.h"

namespace vx::gdip {
namespace {

bool SurfaceOk(cairo_surface_t* s) { return s != nullptr && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }

// PARGB bitmaps are drawn in place; 24 bpp (as cairo RGB24) and ARGB (premultiplied) through a
// copy that is reloaded when the bitmap changed and written back before its memory is used.
class BitmapTarget final : public DrawTarget, public BitmapLink {
 public:
  explicit BitmapTarget(Bitmap* b) : bitmap_(b), direct_(b->GetPixelFormat() == PixelFormat32bppPARGB) {
    const int32_t w = int32_t(b->GetWidth()), h = int32_t(b->GetHeight());
    if (direct_) {
      surface_ = cairo_image_surface_create_for_data(b->Bits(), CAIRO_FORMAT_ARGB32, w, h, b->Stride());
    } else {
      surface_ = cairo_image_surface_create(
          b->GetPixelFormat() == PixelFormat24bppRGB ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
    }
    if (!SurfaceOk(surface_)) {
      cairo_surface_destroy(surface_);
      surface_ = nullptr;
      return;
    }
    b->AddLink(this);
    if (!direct_) Load();
  }

  ~BitmapTarget() override {
    if (bitmap_ != nullptr) {
      WriteBack();
      bitmap_->RemoveLink(this);
    }
  }

  bool Begin() override {
    if (bitmap_ == nullptr || surface_ == nullptr) return false;
    if (direct_)
      cairo_surface_mark_dirty(surface_);
    else if (bitmap_->Version() != loaded_)
      Load();
    return true;
  }

  void End() override {
    if (bitmap_ == nullptr) return;
    if (direct_) {
      cairo_surface_flush(surface_);
      bitmap_->Touch();
    } else {
      dirty_ = true;
    }
  }

  void Flush() override { WriteBack(); }

  DBox Area(bool* bounded) const override {
    *bounded = true;
    if (bitmap_ == nullptr) return DBox{};
    return {0, 0, double(bitmap_->GetWidth()), double(bitmap_->GetHeight())};
  }
  float DpiX() const override { return bitmap_ ? bitmap_->GetHorizontalResolution() : 96.0f; }
  float DpiY() const override { return bitmap_ ? bitmap_->GetVerticalResolution() : 96.0f; }

  HDC MakeDC() override {
    WriteBack();
    return CreateDCForBitmap(bitmap_);
  }

  void WriteBack() override {
    if (direct_ || !dirty_ || bitmap_ == nullptr) return;
    cairo_surface_flush(surface_);
    const uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const int32_t w = int32_t(bitmap_->GetWidth()), h = int32_t(bitmap_->GetHeight());
    const bool rgb = bitmap_->GetPixelFormat() == PixelFormat24bppRGB;
    for (int32_t y = 0; y < h; ++y) {
      const auto* s = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
      uint8_t* d = bitmap_->Bits() + size_t(y) * size_t(bitmap_->Stride());
      if (rgb) {
        for (int32_t x = 0; x < w; ++x, d += 3) {
          d[0] = uint8_t(s[x]);
          d[1] = uint8_t(s[x] >> 8);
          d[2] = uint8_t(s[x] >> 16);
        }
      } else {
        for (int32_t x = 0; x < w; ++x, d += 4) {
          uint32_t old = uint32_t(d[0]) | (uint32_t(d[1]) << 8) | (uint32_t(d[2]) << 16) | (uint32_t(d[3]) << 24);
          if (Premultiply(old) == s[x]) continue;  // untouched: keep the exact straight colour
          uint32_t v = Unpremultiply(s[x]);
          std::memcpy(d, &v, 4);
        }
      }
    }
    dirty_ = false;
    bitmap_->Touch();
    loaded_ = bitmap_->Version();
  }

  void Detach() override {
    bitmap_ = nullptr;
    if (surface_ != nullptr) cairo_surface_finish(surface_);
  }

 private:
  void Load() {
    cairo_surface_flush(surface_);
    uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const int32_t w = int32_t(bitmap_->GetWidth()), h = int32_t(bitmap_->GetHeight());
    for (int32_t y = 0; y < h; ++y)
      ReadPremultipliedRow(bitmap_->Bits() + size_t(y) * size_t(bitmap_->Stride()), bitmap_->GetPixelFormat(), 0, w,
                           bitmap_->Palette(), reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride)));
    cairo_surface_mark_dirty(surface_);
    loaded_ = bitmap_->Version();
    dirty_ = false;
  }

  Bitmap* bitmap_;
  bool direct_;
  bool dirty_ = false;
  uint64_t loaded_ = 0;
};

// A host's premultiplied pixel buffer.
class BufferTarget final : public DrawTarget {
 public:
  explicit BufferTarget(HDC dc) : pixels_(dc->pixels), w_(dc->width), h_(dc->height), stride_(dc->stride) {
    surface_ = cairo_image_surface_create_for_data(pixels_, CAIRO_FORMAT_ARGB32, w_, h_, stride_);
    if (!SurfaceOk(surface_)) {
      cairo_surface_destroy(surface_);
      surface_ = nullptr;
    }
  }
  bool Begin() override {
    if (surface_ == nullptr) return false;
    cairo_surface_mark_dirty(surface_);
    return true;
  }
  void End() override { cairo_surface_flush(surface_); }
  DBox Area(bool* bounded) const override {
    *bounded = true;
    return {0, 0, double(w_), double(h_)};
  }
  HDC MakeDC() override { return CreateDCForBuffer(pixels_, w_, h_, stride_); }

 private:
  uint8_t* pixels_;
  int32_t w_, h_, stride_;
};

// A metafile being recorded.
class RecordingTarget final : public DrawTarget, public BitmapLink {
 public:
  RecordingTarget(Metafile* mf, bool owner) : metafile_(mf), owner_(owner) {
    surface_ = cairo_surface_reference(mf->Recording());
    if (owner_) mf->SetLink(this);
  }
  ~RecordingTarget() override {
    if (metafile_ != nullptr && owner_) {
      metafile_->SetLink(nullptr);
      metafile_->EndRecording();
    }
  }
  bool Begin() override { return metafile_ != nullptr && surface_ != nullptr; }
  DBox Area(bool* bounded) const override {
    if (metafile_ == nullptr) {
      *bounded = true;
      return DBox{};
    }
    RectF f = metafile_->FrameInPixels();
    *bounded = f.Width > 0 && f.Height > 0 && metafile_->GetWidth() > 0;
    return {f.X, f.Y, double(f.X) + f.Width, double(f.Y) + f.Height};
  }
  bool IsVector() const override { return true; }
  float DpiX() const override { return metafile_ ? metafile_->GetHorizontalResolution() : 96.0f; }
  float DpiY() const override { return metafile_ ? metafile_->GetVerticalResolution() : 96.0f; }
  HDC MakeDC() override { return CreateDCForMetafile(metafile_); }
  void WriteBack() override {}
  void Detach() override { metafile_ = nullptr; }

 private:
  Metafile* metafile_;
  bool owner_;
};

// The screen: a surface without pixels.
class ScreenTarget final : public DrawTarget {
 public:
  ScreenTarget() { surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0); }
  DBox Area(bool* bounded) const override {
    *bounded = true;
    return DBox{};
  }
  HDC MakeDC() override { return GetDC(nullptr); }
};

Status BitmapTargetFor(Bitmap* b, std::unique_ptr<DrawTarget>* out) {
  if (b == nullptr || !b->IsValid()) return InvalidParameter;
  if (IsIndexedPixelFormat(b->GetPixelFormat())) return InvalidParameter;
  if (b->GetWidth() > uint32_t(kMaxSurfaceSide) || b->GetHeight() > uint32_t(kMaxSurfaceSide)) return OutOfMemory;
  auto t = std::make_unique<BitmapTarget>(b);
  if (t->Surface() == nullptr) return OutOfMemory;
  *out = std::move(t);
  return Ok;
}

}  // namespace

DrawTarget::~DrawTarget() {
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

Status MakeImageTarget(Image* image, std::unique_ptr<DrawTarget>* out) {
  if (image == nullptr) return InvalidParameter;
  if (image->GetType() == ImageTypeBitmap) return BitmapTargetFor(static_cast<Bitmap*>(image), out);
  if (image->GetType() != ImageTypeMetafile) return InvalidParameter;
  auto* mf = static_cast<Metafile*>(image);
  if (Status s = mf->BeginRecording(); s != Ok) return s;
  *out = std::make_unique<RecordingTarget>(mf, true);
  return Ok;
}

Status MakeDCTarget(HDC hdc, std::unique_ptr<DrawTarget>* out) {
  if (!IsLiveDC(hdc)) return InvalidParameter;
  switch (hdc->kind) {
    case DCKind::Buffer: {
      auto t = std::make_unique<BufferTarget>(hdc);
      if (t->Surface() == nullptr) return OutOfMemory;
      *out = std::move(t);
      return Ok;
    }
    case DCKind::Bitmap: return BitmapTargetFor(hdc->bitmap, out);
    case DCKind::Metafile:
      if (hdc->metafile == nullptr || !hdc->metafile->IsValid()) return InvalidParameter;
      *out = std::make_unique<RecordingTarget>(hdc->metafile, false);
      return Ok;
    case DCKind::Screen: *out = std::make_unique<ScreenTarget>(); return Ok;
  }
  return InvalidParameter;
}

}  // namespace vx::gdip
