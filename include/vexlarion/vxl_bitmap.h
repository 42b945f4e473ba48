/* Bitmaps for hosts: make one, read its pixels, save it as PNG, BMP, JPEG or TIFF, dispose of
   it. The drawing layer must be started first (VxlGdiplusStartup). Every function returns a
   status (VXL_STATUS_*): 0 is success; an unknown or disposed bitmap gives
   VXL_STATUS_INVALID_PARAMETER. */
#ifndef VEXLARION_VXL_BITMAP_H
#define VEXLARION_VXL_BITMAP_H

#include <stdint.h>

#include <vexlarion/vxl_export.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct GpBitmap GpBitmap;
/* A device context: a drawing target over host memory (VxlCreateDCForBuffer). */
typedef struct VxlDeviceContext* VXL_HDC;

/* Statuses. */
enum {
  VXL_STATUS_OK = 0,
  VXL_STATUS_GENERIC_ERROR = 1,
  VXL_STATUS_INVALID_PARAMETER = 2,
  VXL_STATUS_OUT_OF_MEMORY = 3,
  VXL_STATUS_OBJECT_BUSY = 4,
  VXL_STATUS_WIN32_ERROR = 7,
  VXL_STATUS_WRONG_STATE = 8,
  VXL_STATUS_FILE_NOT_FOUND = 10,
  VXL_STATUS_UNKNOWN_IMAGE_FORMAT = 13,
  VXL_STATUS_UNSUPPORTED_VERSION = 17,
  VXL_STATUS_NOT_INITIALIZED = 18
};

/* Pixel formats. Rows are top-down, `stride` bytes apart (a multiple of 4); 1 and 4 bpp put the
   leftmost pixel in the high bits; 24 bpp is B, G, R; 32 bpp is B, G, R, A (premultiplied for
   PARGB). */
#define VXL_PIXEL_FORMAT_1BPP_INDEXED ((int32_t)0x00030101)
#define VXL_PIXEL_FORMAT_4BPP_INDEXED ((int32_t)0x00030402)
#define VXL_PIXEL_FORMAT_8BPP_INDEXED ((int32_t)0x00030803)
#define VXL_PIXEL_FORMAT_24BPP_RGB ((int32_t)0x00021808)
#define VXL_PIXEL_FORMAT_32BPP_ARGB ((int32_t)0x0026200A)
#define VXL_PIXEL_FORMAT_32BPP_PARGB ((int32_t)0x000E200B)

/* Lock modes (combinable). With VXL_LOCK_USER_BUFFER the caller sets scan0 and stride. */
#define VXL_LOCK_READ 0x0001u
#define VXL_LOCK_WRITE 0x0002u
#define VXL_LOCK_USER_BUFFER 0x0004u

typedef struct VxlRect {
  int32_t x, y, width, height;
} VxlRect;

typedef struct VxlBitmapData {
  uint32_t width;
  uint32_t height;
  int32_t stride;
  int32_t pixelFormat;
  void* scan0;
  uintptr_t reserved;
} VxlBitmapData;

/* Starts the drawing layer; `token` receives the value for VxlGdiplusShutdown. Start-ups count:
   the layer runs until every token has been shut down. */
VXL_API int32_t VXL_CALL VxlGdiplusStartup(uintptr_t* token);
VXL_API void VXL_CALL VxlGdiplusShutdown(uintptr_t token);

/* A new zero-filled bitmap; `*bitmap` is NULL when the result is not VXL_STATUS_OK. */
VXL_API int32_t VXL_CALL VxlCreateBitmap(int32_t width, int32_t height, int32_t pixelFormat,
                                         GpBitmap** bitmap);
/* Frees a bitmap made by VxlCreateBitmap. Bitmaps that the library still owns give
   VXL_STATUS_OBJECT_BUSY and stay alive. */
VXL_API int32_t VXL_CALL VxlDisposeImage(GpBitmap* bitmap);

VXL_API int32_t VXL_CALL VxlGetImageWidth(GpBitmap* bitmap, uint32_t* width);
VXL_API int32_t VXL_CALL VxlGetImageHeight(GpBitmap* bitmap, uint32_t* height);
VXL_API int32_t VXL_CALL VxlGetImagePixelFormat(GpBitmap* bitmap, int32_t* pixelFormat);
VXL_API int32_t VXL_CALL VxlGetImageResolution(GpBitmap* bitmap, float* dpiX, float* dpiY);

/* Row access to `rect` (NULL: the whole bitmap) in `pixelFormat`. In the bitmap's own format
   scan0 points into the bitmap; other formats are converted, and written back on unlock with
   VXL_LOCK_WRITE. One lock at a time. */
VXL_API int32_t VXL_CALL VxlBitmapLockBits(GpBitmap* bitmap, const VxlRect* rect, uint32_t flags,
                                           int32_t pixelFormat, VxlBitmapData* data);
VXL_API int32_t VXL_CALL VxlBitmapUnlockBits(GpBitmap* bitmap, VxlBitmapData* data);

/* Saves to a file (UTF-8 path) with the encoder of `mimeType` ("image/png", "image/bmp",
   "image/jpeg", "image/gif" or "image/tiff", any case); another type gives VXL_STATUS_UNKNOWN_IMAGE_FORMAT. */
VXL_API int32_t VXL_CALL VxlSaveImageToFile(GpBitmap* bitmap, const char* path, const char* mimeType);

/* A device context over `width` x `height` pixels of the caller's memory at `pixels`: rows
   top-down, `stride` bytes apart (a multiple of 4, at least 4 * width), each pixel B, G, R, A
   premultiplied. Drawing writes there directly; the memory stays the caller's and must outlive
   the device context. `*dc` is NULL when the result is not VXL_STATUS_OK. */
VXL_API int32_t VXL_CALL VxlCreateDCForBuffer(void* pixels, int32_t width, int32_t height,
                                              int32_t stride, VXL_HDC* dc);
/* Frees a device context made by VxlCreateDCForBuffer. */
VXL_API int32_t VXL_CALL VxlDeleteDC(VXL_HDC dc);

#ifdef __cplusplus
}
#endif

#endif
