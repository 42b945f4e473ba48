#include "platform/gdiplus/DrawTarget.h"

#include <cstring>

#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/ImageSource.h"
#include "platform/gdiplus/Metafile.h"
#include "platform/gdiplus/PixelConvert.h"

namespace vx::gdip {
namespace {

// PARGB bitmaps are drawn in place; 24 bpp (as cairo RGB24) and ARGB (premultiplied) through a
// copy that is reloaded when the bitmap changed and written back before its memory is used.
class BitmapTarget final : public DrawTarget, public BitmapLink {
 public:
  explicit BitmapTarget(Bitmap* b) : bitmap_(b), direct_(b->GetPixelFormat() == PixelFormat32bppPARGB) {
    const int32_t w = int32_t(b->GetWidth()), h = int32_t(b->GetHeight());
    const cairo_format_t shadow = b->GetPixelFormat() == PixelFormat24bppRGB ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    const bool made = MakeTiles(w, h, [&](int32_t x, int32_t y, int32_t tw, int32_t th) {
      if (!direct_) return Cairo().cairo_image_surface_create(shadow, tw, th);
      // (a pending fill is written by the first Begin)
      uint8_t* at = b->Address() + size_t(y) * size_t(b->Stride()) + size_t(x) * 4;
      return Cairo().cairo_image_surface_create_for_data(at, CAIRO_FORMAT_ARGB32, tw, th, b->Stride());
    });
    if (!made) return;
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
    if (bitmap_ == nullptr || tiles_.empty()) return false;
    if (direct_) {
      if (bitmap_->FillPending()) bitmap_->Bits();
      for (const DrawTile& t : tiles_) Cairo().cairo_surface_mark_dirty(t.surface);
    } else if (bitmap_->Version() != loaded_) {
      Load();
    }
    return true;
  }

  void End() override {
    if (bitmap_ == nullptr) return;
    if (direct_) {
      for (const DrawTile& t : tiles_) Cairo().cairo_surface_flush(t.surface);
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
    const bool rgb = bitmap_->GetPixelFormat() == PixelFormat24bppRGB;
    for (const DrawTile& t : tiles_) {
      Cairo().cairo_surface_flush(t.surface);
      const uint8_t* data = Cairo().cairo_image_surface_get_data(t.surface);
      const int stride = Cairo().cairo_image_surface_get_stride(t.surface);
      const int32_t w = Cairo().cairo_image_surface_get_width(t.surface), h = Cairo().cairo_image_surface_get_height(t.surface);
      for (int32_t y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        uint8_t* d = bitmap_->Bits() + size_t(t.y + y) * size_t(bitmap_->Stride()) + size_t(t.x) * (rgb ? 3 : 4);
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
    }
    dirty_ = false;
    bitmap_->Touch();
    loaded_ = bitmap_->Version();
  }

  void Detach() override {
    bitmap_ = nullptr;
    for (const DrawTile& t : tiles_) Cairo().cairo_surface_finish(t.surface);
  }

 private:
  void Load() {
    for (const DrawTile& t : tiles_) {
      Cairo().cairo_surface_flush(t.surface);
      uint8_t* data = Cairo().cairo_image_surface_get_data(t.surface);
      const int stride = Cairo().cairo_image_surface_get_stride(t.surface);
      const int32_t w = Cairo().cairo_image_surface_get_width(t.surface), h = Cairo().cairo_image_surface_get_height(t.surface);
      for (int32_t y = 0; y < h; ++y)
        ReadPremultipliedRow(bitmap_->Bits() + size_t(t.y + y) * size_t(bitmap_->Stride()), bitmap_->GetPixelFormat(),
                             t.x, w, bitmap_->Palette(), reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride)));
      Cairo().cairo_surface_mark_dirty(t.surface);
    }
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
    MakeTiles(w_, h_, [&](int32_t x, int32_t y, int32_t tw, int32_t th) {
      return Cairo().cairo_image_surface_create_for_data(pixels_ + size_t(y) * size_t(stride_) + size_t(x) * 4,
                                                 CAIRO_FORMAT_ARGB32, tw, th, stride_);
    });
  }
  bool Begin() override {
    if (tiles_.empty()) return false;
    for (const DrawTile& t : tiles_) Cairo().cairo_surface_mark_dirty(t.surface);
    return true;
  }
  void End() override {
    for (const DrawTile& t : tiles_) Cairo().cairo_surface_flush(t.surface);
  }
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
    if (cairo_surface_t* s = mf->Recording()) tiles_.push_back({Cairo().cairo_surface_reference(s), 0, 0});
    if (owner_) mf->SetLink(this);
  }
  ~RecordingTarget() override {
    if (metafile_ != nullptr && owner_) {
      metafile_->SetLink(nullptr);
      metafile_->EndRecording();
    }
  }
  bool Begin() override { return metafile_ != nullptr && !tiles_.empty(); }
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
  MetafileRecords* Records() override { return metafile_ != nullptr && owner_ ? &metafile_->Records() : nullptr; }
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
  ScreenTarget() { tiles_.push_back({Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0), 0, 0}); }
  DBox Area(bool* bounded) const override {
    *bounded = true;
    return DBox{};
  }
  HDC MakeDC() override { return GetDC(nullptr); }
};

Status BitmapTargetFor(Bitmap* b, std::unique_ptr<DrawTarget>* out) {
  if (b == nullptr || !b->IsValid()) return InvalidParameter;
  if (IsIndexedPixelFormat(b->GetPixelFormat())) return InvalidParameter;
  if (!IsDrawableSize(b->GetWidth(), b->GetHeight())) return OutOfMemory;
  auto t = std::make_unique<BitmapTarget>(b);
  if (t->Tiles().empty()) return OutOfMemory;
  *out = std::move(t);
  return Ok;
}

}  // namespace

DrawTarget::~DrawTarget() { DropTiles(); }

void DrawTarget::DropTiles() {
  for (const DrawTile& t : tiles_) Cairo().cairo_surface_destroy(t.surface);
  tiles_.clear();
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
      if (t->Tiles().empty()) return OutOfMemory;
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
