/*
 * Creates, checks and destroys device contexts over the screen, a pixel buffer, a bitmap or a
 * metafile, and copies pixel blocks between them. A handle is the DeviceContext pointer itself and
 * counts as valid only while the registry holds it, so creation ends in Register and DeleteDC
 * removes the entry before freeing the object. BitBlt cuts the block to both contexts, turns a
 * metafile source into pixels, then either copies rows between two PixelViews or draws the block
 * into the destination's recording.
 */
#include "platform/gdiplus/DeviceContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/CairoLibrary.h"
#include "platform/gdiplus/Metafile.h"
#include "platform/gdiplus/PixelConvert.h"

namespace vx::gdip {
namespace {

// Every DC handed out, so that stale or foreign handles are refused instead of followed.
struct Registry {
  // Guards `live`; each lookup, insertion and removal is done under it.
  std::mutex mutex;
  std::set<const DeviceContext*> live;
};

Registry& Dcs() {
  static Registry* r = new Registry;  // never destroyed: usable during exit
  return *r;
}

HDC Register(DeviceContext* dc) {
  if (dc == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(Dcs().mutex);
  Dcs().live.insert(dc);
  return dc;
}

// The pointer is only compared with the registered ones, never followed, so a handle already freed
// can be asked about.
bool Alive(HDC dc) {
  if (dc == nullptr) return false;
  std::lock_guard<std::mutex> lock(Dcs().mutex);
  return Dcs().live.count(dc) != 0;
}

// Created on first use and shared by all callers. It is registered like the others, so it passes
// Alive, but DeleteDC refuses it.
DeviceContext* ScreenDC() {
  static DeviceContext* screen = [] {
    auto* dc = new DeviceContext;
    dc->kind = DCKind::Screen;
    dc->width = kScreenWidth;
    dc->height = kScreenHeight;
    return Register(dc);
  }();
  return screen;
}

// Pixel rows of a DC: format, first row, stride, size.
struct PixelView {
  PixelFormat format = PixelFormatUndefined;
  uint8_t* scan0 = nullptr;
  int64_t stride = 0;
  int32_t width = 0, height = 0;
  // Borrowed: it must outlive the view.
  const ColorPalette* palette = nullptr;
};

// CopyRows dereferences the palette whatever the format, so views without one point at this shared
// empty object.
const ColorPalette& NoPalette() {
  static const ColorPalette empty;
  return empty;
}

// Gives direct access to the pixels of buffer and bitmap contexts. It fails, leaving *v as it was,
// for the screen, a metafile or a bitmap that is no longer valid.
bool ViewOf(HDC dc, PixelView* v) {
  if (dc->kind == DCKind::Buffer) {
    *v = {PixelFormat32bppPARGB, dc->pixels, dc->stride, dc->width, dc->height, &NoPalette()};
    return true;
  }
  if (dc->kind == DCKind::Bitmap && dc->bitmap != nullptr && dc->bitmap->IsValid()) {
    Bitmap* b = dc->bitmap;
    *v = {b->GetPixelFormat(), b->Bits(), b->Stride(), int32_t(b->GetWidth()), int32_t(b->GetHeight()), &b->Palette()};
    return true;
  }
  return false;
}

// The metafile's drawing from (sx, sy) as w x h premultiplied pixels.
cairo_surface_t* RasterizeMetafile(Metafile* mf, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  // The caller destroys the returned surface; null means it could not be created.
  cairo_surface_t* s = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (Cairo().cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    Cairo().cairo_surface_destroy(s);
    return nullptr;
  }
  RectF f = mf->FrameInPixels();
  cairo_t* cr = Cairo().cairo_create(s);
  // Pixel (sx, sy) of the context lies at (sx + f.X, sy + f.Y) in the recording and must land on
  // (0, 0). With f.X = -10 and sx = 4 the recording is shifted by 6, bringing its x = -6 to 0.
  Cairo().cairo_set_source_surface(cr, mf->Recording(), -(sx + f.X), -(sy + f.Y));
  Cairo().cairo_paint(cr);
  Cairo().cairo_destroy(cr);
  Cairo().cairo_surface_flush(s);
  return s;
}

// Copies a block that the caller has already cut to both views; nothing is checked here.
void CopyRows(const PixelView& src, int32_t sx, int32_t sy, const PixelView& dst, int32_t x, int32_t y, int32_t w,
              int32_t h) {
  const uint32_t bpp = GetPixelFormatSize(src.format);
  // Raw bytes can be copied only when both formats match and pixels start on byte boundaries.
  // Indexed formats are left out because equal indices may mean different colours in the two
  // palettes; they go through ARGB below.
  if (src.format == dst.format && bpp >= 8 && !IsIndexedPixelFormat(src.format)) {
    for (int32_t r = 0; r < h; ++r)
      std::memmove(dst.scan0 + (y + r) * dst.stride + size_t(x) * bpp / 8,
                   src.scan0 + (sy + r) * src.stride + size_t(sx) * bpp / 8, size_t(w) * bpp / 8);
    return;
  }
  std::vector<ARGB> row{};
  row.resize(size_t(w));
  for (int32_t r = 0; r < h; ++r) {
    ReadArgbRow(src.scan0 + (sy + r) * src.stride, src.format, sx, w, *src.palette, row.data());
    WriteArgbRow(dst.scan0 + (y + r) * dst.stride, dst.format, x, w, *dst.palette, row.data());
  }
}

}  // namespace

namespace {

HDC NewDC(DCKind kind, int32_t width, int32_t height) {
  auto* dc = new (std::nothrow) DeviceContext;
  if (dc == nullptr) return nullptr;
  dc->kind = kind;
  dc->width = width;
  dc->height = height;
  return Register(dc);
}

}  // namespace

// Takes 32-bit premultiplied pixels and keeps the pointer, so the buffer must stay valid while the
// context is used. A width of 100 needs a stride of at least 400; negative strides are refused.
// The 64-bit product keeps a huge width from overflowing.
HDC CreateDCForBuffer(void* pixels, int32_t width, int32_t height, int32_t stride) {
  if (pixels == nullptr || width <= 0 || height <= 0 || stride % 4 != 0 || int64_t(stride) < int64_t(width) * 4)
    return nullptr;
  HDC dc = NewDC(DCKind::Buffer, width, height);
  if (dc != nullptr) {
    dc->pixels = static_cast<uint8_t*>(pixels);
    dc->stride = stride;
  }
  return dc;
}

// The size is read once, here, while the bitmap itself is referred to by pointer and must outlive
// its use through the context.
HDC CreateDCForBitmap(Bitmap* bitmap) {
  if (bitmap == nullptr || !bitmap->IsValid()) return nullptr;
  HDC dc = NewDC(DCKind::Bitmap, int32_t(bitmap->GetWidth()), int32_t(bitmap->GetHeight()));
  if (dc != nullptr) dc->bitmap = bitmap;
  return dc;
}

HDC CreateDCForMetafile(Metafile* metafile) {
  if (metafile == nullptr || !metafile->IsValid()) return nullptr;
  HDC dc = NewDC(DCKind::Metafile, int32_t(metafile->GetWidth()), int32_t(metafile->GetHeight()));
  if (dc != nullptr) dc->metafile = metafile;
  return dc;
}

bool DeleteDC(HDC hdc) {
  if (hdc == nullptr || hdc == ScreenDC()) return false;
  {
    std::lock_guard<std::mutex> lock(Dcs().mutex);
    // Erasing under the lock decides who frees the object: of two calls with the same handle, only
    // the one that finds the entry goes on to delete.
    if (Dcs().live.erase(hdc) == 0) return false;
  }
  delete hdc;
  return true;
}

bool IsLiveDC(HDC hdc) { return Alive(hdc); }

// Only the null window, meaning the whole screen, has a context here.
HDC GetDC(void* window) { return window == nullptr ? ScreenDC() : nullptr; }

int32_t ReleaseDC(void*, HDC hdc) { return hdc == ScreenDC() ? 1 : 0; }

int32_t GetDeviceCaps(HDC hdc, int32_t index) {
  if (!Alive(hdc)) return 0;
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case HORZRES: return hdc->width;
    case VERTRES: return hdc->height;
    // 25.4 / 96 in whole numbers: a width of 1920 gives 508. The product is 64-bit so that large
    // widths do not overflow.
    case HORZSIZE: return int32_t(int64_t(hdc->width) * 254 / 960);  // millimetres at 96 dpi
    case VERTSIZE: return int32_t(int64_t(hdc->height) * 254 / 960);
    case BITSPIXEL: return 32;
    default: return 0;
  }
}

// Only plain copies between contexts with content are done. An empty or negative size, or a block
// wholly outside either context, counts as success with nothing copied.
bool BitBlt(HDC dst, int32_t x, int32_t y, int32_t w, int32_t h, HDC src, int32_t sx, int32_t sy, uint32_t rop) {
  if (!Alive(dst) || !Alive(src) || rop != SRCCOPY) return false;
  if (dst->kind == DCKind::Screen || src->kind == DCKind::Screen) return false;
  if (w <= 0 || h <= 0) return true;
  // Cut the block to both surfaces (64-bit: the arguments are the caller's).
  int64_t X = x, Y = y, SX = sx, SY = sy, W = w, H = h;
  // Handles one axis: skips what lies before zero on either side, moving both starts together,
  // then limits the length at both far ends. Example: a = -3, b = 2, len = 10, limA = 100, limB =
  // 8 gives lo = 3, so a = 0, b = 5 and len = min(7, 100, 3) = 3.
  auto cut = [&](int64_t& a, int64_t& b, int64_t& len, int64_t limA, int64_t limB) {
    int64_t lo = std::max<int64_t>({0, -a, -b});
    a += lo;
    b += lo;
    len -= lo;
    len = std::min({len, limA - a, limB - b});
  };
  cut(X, SX, W, dst->width, src->width);
  cut(Y, SY, H, dst->height, src->height);
  if (W <= 0 || H <= 0) return true;

  if (src->kind == DCKind::Bitmap && src->bitmap) src->bitmap->SyncLinks();
  if (dst->kind == DCKind::Bitmap && dst->bitmap) dst->bitmap->SyncLinks();

  PixelView sv, dv;
  cairo_surface_t* raster = nullptr;
  if (src->kind == DCKind::Metafile) {
    raster = RasterizeMetafile(src->metafile, int32_t(SX), int32_t(SY), int32_t(W), int32_t(H));
    if (raster == nullptr) return false;
    sv = {PixelFormat32bppPARGB, Cairo().cairo_image_surface_get_data(raster), Cairo().cairo_image_surface_get_stride(raster),
          int32_t(W), int32_t(H), &NoPalette()};
    // The raster already begins at the requested source pixel.
    SX = SY = 0;
  } else if (!ViewOf(src, &sv)) {
    return false;
  }

  bool ok = true;
  if (dst->kind == DCKind::Metafile) {
    std::unique_ptr<uint8_t[]> pixels;
    // Takes a second reference so that block and raster can each be destroyed once below, whether
    // or not they are the same surface.
    cairo_surface_t* block = raster ? Cairo().cairo_surface_reference(raster) : nullptr;
    if (block == nullptr) {
      block = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int32_t(W), int32_t(H));
      PixelView bv{PixelFormat32bppPARGB, Cairo().cairo_image_surface_get_data(block), Cairo().cairo_image_surface_get_stride(block),
                   int32_t(W), int32_t(H), &NoPalette()};
      // The data is null when the surface could not be created; its error then passes to the
      // context as the source is set and shows up in the status check.
      if (bv.scan0 != nullptr) CopyRows(sv, int32_t(SX), int32_t(SY), bv, 0, 0, int32_t(W), int32_t(H));
      Cairo().cairo_surface_mark_dirty(block);
    }
    RectF f = dst->metafile->FrameInPixels();
    cairo_t* cr = Cairo().cairo_create(dst->metafile->Recording());
    // Replaces what the recording shows there, transparent pixels included, instead of blending
    // over it.
    Cairo().cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    Cairo().cairo_set_source_surface(cr, block, double(X) + f.X, double(Y) + f.Y);
    Cairo().cairo_rectangle(cr, double(X) + f.X, double(Y) + f.Y, double(W), double(H));
    Cairo().cairo_fill(cr);
    ok = Cairo().cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    Cairo().cairo_destroy(cr);
    // The block (a raster detour's result, backdrop included) is a bitmap record of the file.
    MetafileOp op;
    // The record is added only after the drawing succeeded and while the list is still complete,
    // at the nearest whole pixel.
    if (ok && dst->metafile->Records().Complete() && Cairo().cairo_surface_get_type(block) == CAIRO_SURFACE_TYPE_IMAGE &&
        PatchFromSurface(block, int32_t(std::lround(double(X) + f.X)), int32_t(std::lround(double(Y) + f.Y)), &op))
      dst->metafile->Records().Add(std::move(op));
    Cairo().cairo_surface_destroy(block);
  } else if (ViewOf(dst, &dv)) {
    CopyRows(sv, int32_t(SX), int32_t(SY), dv, int32_t(X), int32_t(Y), int32_t(W), int32_t(H));
    if (dst->kind == DCKind::Bitmap) dst->bitmap->Touch();
  } else {
    ok = false;
  }
  if (raster != nullptr) Cairo().cairo_surface_destroy(raster);
  return ok;
}

}  // namespace vx::gdip
