#include "platform/gdiplus/ImageSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/BlockAverage.h"
#include "platform/gdiplus/Metafile.h"
#include "platform/gdiplus/PixelConvert.h"
#include "platform/gdiplus/SourceCache.h"

namespace vx::gdip {
namespace {

bool SurfaceOk(cairo_surface_t* s) { return s != nullptr && Cairo().cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }

// The part [x0, x1) x [y0, y1) of a bitmap as a surface of its own, not cached.
Status BitmapPart(Bitmap* bmp, const DBox& need, ImageSource* out) {
  const int32_t w = int32_t(bmp->GetWidth()), h = int32_t(bmp->GetHeight());
  const int32_t x0 = int32_t(std::max(0.0, std::floor(need.x0) - 1));
  const int32_t y0 = int32_t(std::max(0.0, std::floor(need.y0) - 1));
  const int32_t x1 = int32_t(std::min(double(w), std::ceil(need.x1) + 1));
  const int32_t y1 = int32_t(std::min(double(h), std::ceil(need.y1) + 1));
  const int32_t pw = x1 - x0, ph = y1 - y0;
  if (pw <= 0 || ph <= 0 || pw > kMaxSurfaceSide || ph > kMaxSurfaceSide ||
      uint64_t(pw) * uint64_t(ph) * 4 > GetBitmapByteLimit())
    return OutOfMemory;
  cairo_surface_t* s = Cairo().cairo_image_surface_create(
      bmp->GetPixelFormat() == PixelFormat24bppRGB ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, pw, ph);
  if (!SurfaceOk(s)) {
    Cairo().cairo_surface_destroy(s);
    return OutOfMemory;
  }
  Cairo().cairo_surface_flush(s);
  uint8_t* data = Cairo().cairo_image_surface_get_data(s);
  const int stride = Cairo().cairo_image_surface_get_stride(s);
  for (int32_t y = 0; y < ph; ++y)
    ReadPremultipliedRow(bmp->Bits() + size_t(y0 + y) * size_t(bmp->Stride()), bmp->GetPixelFormat(), x0, pw,
                         bmp->Palette(), reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride)));
  Cairo().cairo_surface_mark_dirty(s);
  out->surface = s;
  out->width = w;
  out->height = h;
  out->originX = -x0;
  out->originY = -y0;
  out->span = {double(x0), double(y0), double(x1), double(y1)};
  out->raster = true;
  return Ok;
}

bool Reduced(const SourceCache& c) { return c.reduceX != 1 || c.reduceY != 1; }

// The bitmap averaged in blocks of rx x ry pixels, cached with it.
Status ReducedSource(Bitmap* bmp, ImageSource* out, int32_t rx, int32_t ry) {
  const int32_t w = int32_t(bmp->GetWidth()), h = int32_t(bmp->GetHeight());
  const int32_t nw = (w + rx - 1) / rx, nh = (h + ry - 1) / ry;
  std::unique_ptr<SourceCache>& cache = bmp->Cache();
  // PARGB pixels may be written directly, leaving no trace: such a bitmap is reduced anew.
  if (!cache || cache->reduceX != rx || cache->reduceY != ry || cache->version != bmp->Version() ||
      bmp->PixelsExposed() || bmp->GetPixelFormat() == PixelFormat32bppPARGB) {
    const cairo_format_t format =
        bmp->GetPixelFormat() == PixelFormat24bppRGB ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    auto c = std::make_unique<SourceCache>();
    c->pixels = AllocateUnsetPixels(uint64_t(nw) * uint64_t(nh) * 4);
    if (!c->pixels || !AverageBlocks(*bmp, rx, ry, reinterpret_cast<uint32_t*>(c->pixels.get()))) return OutOfMemory;
    c->surface = Cairo().cairo_image_surface_create_for_data(c->pixels.get(), format, nw, nh, nw * 4);
    if (!SurfaceOk(c->surface)) return OutOfMemory;
    Cairo().cairo_surface_mark_dirty(c->surface);
    c->version = bmp->Version();
    c->reduceX = rx;
    c->reduceY = ry;
    cache = std::move(c);
  }
  out->surface = Cairo().cairo_surface_reference(cache->surface);
  out->width = w;
  out->height = h;
  out->span = {0, 0, double(w), double(h)};
  out->scaleX = rx;
  out->scaleY = ry;
  out->raster = true;
  return Ok;
}

Status BitmapSource(Bitmap* bmp, ImageSource* out, const DBox* need, int32_t rx, int32_t ry) {
  if (!bmp->IsValid()) return InvalidParameter;
  const int32_t w = int32_t(bmp->GetWidth()), h = int32_t(bmp->GetHeight());
  bmp->SyncLinks();
  if (w > kMaxSurfaceSide || h > kMaxSurfaceSide) return need ? BitmapPart(bmp, *need, out) : OutOfMemory;
  rx = std::clamp(rx, 1, std::min(w, kMaxSourceReduction));
  ry = std::clamp(ry, 1, std::min(h, kMaxSourceReduction));
  if (rx > 1 || ry > 1) return ReducedSource(bmp, out, rx, ry);
  std::unique_ptr<SourceCache>& cache = bmp->Cache();
  if (cache && Reduced(*cache)) cache.reset();
  if (bmp->GetPixelFormat() == PixelFormat32bppPARGB) {
    if (!cache) {
      auto c = std::make_unique<SourceCache>();
      c->surface = Cairo().cairo_image_surface_create_for_data(bmp->Bits(), CAIRO_FORMAT_ARGB32, w, h, bmp->Stride());
      if (!SurfaceOk(c->surface)) return OutOfMemory;
      cache = std::move(c);
    }
    // The pixels may have been written directly. A metafile recording may hold a snapshot of
    // the surface: flushing detaches it before the surface is marked changed.
    Cairo().cairo_surface_flush(cache->surface);
    Cairo().cairo_surface_mark_dirty(cache->surface);
  } else if (!cache || cache->version != bmp->Version() || bmp->PixelsExposed()) {
    // Pixels written through a handed-out pointer leave no trace: such a bitmap is read anew.
    // 24 bpp pixels are opaque: cairo's RGB24 lets it copy instead of blending.
    const cairo_format_t format =
        bmp->GetPixelFormat() == PixelFormat24bppRGB ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    if (!cache || !cache->pixels) {
      const uint64_t bytes = uint64_t(w) * uint64_t(h) * 4;
      if (bytes > GetBitmapByteLimit()) return OutOfMemory;
      auto c = std::make_unique<SourceCache>();
      c->pixels = AllocateUnsetPixels(bytes);
      if (!c->pixels) return OutOfMemory;
      c->surface = Cairo().cairo_image_surface_create_for_data(c->pixels.get(), format, w, h, w * 4);
      if (!SurfaceOk(c->surface)) return OutOfMemory;
      cache = std::move(c);
    } else {
      Cairo().cairo_surface_flush(cache->surface);  // the pixels are rewritten in place
    }
    const ColorPalette& pal = bmp->Palette();
    for (int32_t y = 0; y < h; ++y)
      ReadPremultipliedRow(bmp->Bits() + size_t(y) * size_t(bmp->Stride()), bmp->GetPixelFormat(), 0, w, pal,
                           reinterpret_cast<uint32_t*>(cache->pixels.get() + size_t(y) * size_t(w) * 4));
    Cairo().cairo_surface_mark_dirty(cache->surface);
    cache->version = bmp->Version();
    // A large opaque bitmap is then held once, as the copy.
    if (uint64_t(bmp->Stride()) * uint64_t(h) >= kMappedPixelBytes) bmp->HandPixelsToCache();
  }
  out->surface = Cairo().cairo_surface_reference(cache->surface);
  out->width = w;
  out->height = h;
  out->span = {0, 0, double(w), double(h)};
  out->raster = true;
  return Ok;
}

}  // namespace

ImageSource& ImageSource::operator=(ImageSource&& o) noexcept {
  if (this != &o) {
    Reset();
    surface = std::exchange(o.surface, nullptr);
    width = o.width;
    height = o.height;
    originX = o.originX;
    originY = o.originY;
    span = o.span;
    scaleX = o.scaleX;
    scaleY = o.scaleY;
    raster = o.raster;
  }
  return *this;
}

void ImageSource::Reset() {
  if (surface != nullptr) Cairo().cairo_surface_destroy(surface);
  surface = nullptr;
}

Status AcquireImageSource(Image* image, ImageSource* out, const DBox* need, int32_t ReduceX, int32_t ReduceY) {
  out->Reset();
  out->scaleX = out->scaleY = 1;
  if (image == nullptr) return InvalidParameter;
  if (image->GetType() == ImageTypeBitmap)
    return BitmapSource(static_cast<Bitmap*>(image), out, need, ReduceX, ReduceY);
  if (image->GetType() != ImageTypeMetafile) return InvalidParameter;
  auto* mf = static_cast<Metafile*>(image);
  if (!mf->IsValid()) return InvalidParameter;
  RectF f = mf->FrameInPixels();
  out->surface = Cairo().cairo_surface_reference(mf->Recording());
  out->width = int32_t(mf->GetWidth());
  out->height = int32_t(mf->GetHeight());
  out->originX = f.X;
  out->originY = f.Y;
  out->span = {0, 0, double(out->width), double(out->height)};
  out->raster = false;
  return Ok;
}

void ReleaseImageSource(Image* image) {
  if (image == nullptr || image->GetType() != ImageTypeBitmap) return;
  auto* bmp = static_cast<Bitmap*>(image);
  std::unique_ptr<SourceCache>& cache = bmp->Cache();
  if (!cache || !cache->pixels || bmp->PixelsInCache()) return;
  cache.reset();
}

Status RasterCopy(const ImageSource& in, const ImageAttributes::Key* key, const ColorMatrix* mat,
                  ImageSource* out) {
  out->Reset();
  const int32_t w = int32_t(in.span.x1 - in.span.x0), h = int32_t(in.span.y1 - in.span.y0);
  if (w <= 0 || h <= 0) return InvalidParameter;
  if (w > kMaxSurfaceSide || h > kMaxSurfaceSide || uint64_t(w) * uint64_t(h) * 4 > GetBitmapByteLimit())
    return OutOfMemory;
  cairo_surface_t* s = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (!SurfaceOk(s)) {
    Cairo().cairo_surface_destroy(s);
    return OutOfMemory;
  }
  cairo_t* cr = Cairo().cairo_create(s);
  Cairo().cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  Cairo().cairo_set_source_surface(cr, in.surface, -(in.span.x0 + in.originX), -(in.span.y0 + in.originY));
  Cairo().cairo_paint(cr);
  cairo_status_t st = Cairo().cairo_status(cr);
  Cairo().cairo_destroy(cr);
  if (st != CAIRO_STATUS_SUCCESS) {
    Cairo().cairo_surface_destroy(s);
    return OutOfMemory;
  }
  Cairo().cairo_surface_flush(s);

  if (key || mat) {
    uint8_t* data = Cairo().cairo_image_surface_get_data(s);
    const int stride = Cairo().cairo_image_surface_get_stride(s);
    for (int32_t y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
      for (int32_t x = 0; x < w; ++x) {
        ARGB c = Unpremultiply(row[x]);
        if (key) {
          const uint8_t r = uint8_t(c >> 16), g = uint8_t(c >> 8), b = uint8_t(c);
          const Color &lo = key->low, &hi = key->high;
          if (r >= lo.GetR() && r <= hi.GetR() && g >= lo.GetG() && g <= hi.GetG() && b >= lo.GetB() &&
              b <= hi.GetB()) {
            row[x] = 0;
            continue;
          }
        }
        if (mat) {
          const auto& m = mat->m;
          const float v[4] = {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
                              (c >> 24) / 255.0f};
          uint32_t o[4];
          for (int j = 0; j < 4; ++j) {
            float r = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j] + v[3] * m[3][j] + m[4][j];
            o[j] = uint32_t(std::lround(std::clamp(r, 0.0f, 1.0f) * 255.0f));
          }
          c = (o[3] << 24) | (o[0] << 16) | (o[1] << 8) | o[2];
        }
        row[x] = Premultiply(c);
      }
    }
    Cairo().cairo_surface_mark_dirty(s);
  }
  out->surface = s;
  out->width = in.width;
  out->height = in.height;
  out->originX = -in.span.x0;
  out->originY = -in.span.y0;
  out->span = in.span;
  out->raster = true;
  return Ok;
}

}  // namespace vx::gdip
