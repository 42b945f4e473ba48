// The host-facing bitmap functions of vxl_bitmap.h. No exception leaves them.
#include <vexlarion/vxl_bitmap.h>

#include <string>

#include "platform/gdiplus/BitmapHandles.h"
#include "platform/gdiplus/codecs/ImageSave.h"

using namespace vx::gdip;

namespace {

template <typename F>
int32_t Guarded(F body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  } catch (...) {
    return GenericError;
  }
}

std::u16string Widen(const char* ascii) {
  std::u16string s;
  for (const char* p = ascii; *p; ++p) s += char16_t(static_cast<unsigned char>(*p));
  return s;
}

}  // namespace

extern "C" {

VXL_API int32_t VXL_CALL VxlGdiplusStartup(uintptr_t* token) {
  return Guarded([&] {
    GdiplusStartupInput in;
    return GdiplusStartup(token, &in, nullptr);
  });
}

VXL_API void VXL_CALL VxlGdiplusShutdown(uintptr_t token) {
  Guarded([&] {
    GdiplusShutdown(token);
    return Ok;
  });
}

VXL_API int32_t VXL_CALL VxlCreateBitmap(int32_t width, int32_t height, int32_t pixelFormat,
                                         GpBitmap** bitmap) {
  return Guarded([&]() -> int32_t {
    if (bitmap == nullptr) return InvalidParameter;
    *bitmap = nullptr;
    auto b = std::make_unique<Bitmap>(width, height, pixelFormat);
    if (!b->IsValid()) {
      const Status s = b->GetLastStatus();
      return s == Ok ? OutOfMemory : s;
    }
    *bitmap = RegisterHostBitmap(std::move(b));
    return Ok;
  });
}

VXL_API int32_t VXL_CALL VxlDisposeImage(GpBitmap* bitmap) {
  return Guarded([&] { return DisposeHostBitmap(bitmap); });
}

VXL_API int32_t VXL_CALL VxlGetImageWidth(GpBitmap* bitmap, uint32_t* width) {
  return Guarded([&]() -> int32_t {
    Bitmap* b = LookupBitmap(bitmap);
    if (b == nullptr || width == nullptr) return InvalidParameter;
    *width = b->GetWidth();
    return Ok;
  });
}

VXL_API int32_t VXL_CALL VxlGetImageHeight(GpBitmap* bitmap, uint32_t* height) {
  return Guarded([&]() -> int32_t {
    Bitmap* b = LookupBitmap(bitmap);
    if (b == nullptr || height == nullptr) return InvalidParameter;
    *height = b->GetHeight();
    return Ok;
  });
}

VXL_API int32_t VXL_CALL VxlGetImagePixelFormat(GpBitmap* bitmap, int32_t* pixelFormat) {
  return Guarded([&]() -> int32_t {
    Bitmap* b = LookupBitmap(bitmap);
    if (b == nullptr || pixelFormat == nullptr) return InvalidParameter;
    *pixelFormat = b->GetPixelFormat();
    return Ok;
  });
}

VXL_API int32_t VXL_CALL VxlGetImageResolution(GpBitmap* bitmap, float* dpiX, float* dpiY) {
  return Guarded([&]() -> int32_t {
    Bitmap* b = LookupBitmap(bitmap);
    if (b == nullptr || dpiX == nullptr || dpiY == nullptr) return InvalidParameter;
    *dpiX = b->GetHorizontalResolution();
    *dpiY = b->GetVerticalResolution();
    return Ok;
  });
}

VXL_API int32_t VXL_CALL VxlBitmapLockBits(GpBitmap* bitmap, const VxlRect* rect, uint32_t flags,
                                           int32_t pixelFormat, VxlBitmapData* data) {
  return Guarded([&]() -> int32_t {
    Bitmap* b = LookupBitmap(bitmap);
    if (b == nullptr || data == nullptr) return InvalidParameter;
    BitmapData d;
    d.Scan0 = data->scan0;
    d.Stride = data->stride;
    Rect r;
    if (rect != nullptr) r = Rect(rect->x, rect->y, rect->width, rect->height);
    const Status s = b->LockBits(rect != nullptr ? &r : nullptr, flags, pixelFormat, &d);
    if (s != Ok) return s;
    data->width = d.Width;
    data->height = d.Height;
    data->stride = d.Stride;
    data->pixelFormat = d.PixelFormat;
    data->scan0 = d.Scan0;
    data->reserved = d.Reserved;
    return Ok;
  });
}

VXL_API int32_t VXL_CALL VxlBitmapUnlockBits(GpBitmap* bitmap, VxlBitmapData* data) {
  return Guarded([&]() -> int32_t {
    Bitmap* b = LookupBitmap(bitmap);
    if (b == nullptr || data == nullptr) return InvalidParameter;
    BitmapData d;
    d.Width = data->width;
    d.Height = data->height;
    d.Stride = data->stride;
    d.PixelFormat = data->pixelFormat;
    d.Scan0 = data->scan0;
    d.Reserved = data->reserved;
    return b->UnlockBits(&d);
  });
}

VXL_API int32_t VXL_CALL VxlSaveImageToFile(GpBitmap* bitmap, const char* path, const char* mimeType) {
  return Guarded([&]() -> int32_t {
    Bitmap* b = LookupBitmap(bitmap);
    if (b == nullptr || path == nullptr || mimeType == nullptr) return InvalidParameter;
    vx::CLSID clsid;
    if (!FindEncoderByMimeType(Widen(mimeType), &clsid)) return UnknownImageFormat;
    return SaveImageToFileUtf8(b, path, &clsid, nullptr);
  });
}

}  // extern "C"
