// Device contexts: an HDC is an opaque handle over a host's pixel buffer (premultiplied B, G, R,
// A rows), over a bitmap, over a metafile being recorded, or the nominal screen (96 dpi, no
// pixels). BitBlt copies rectangles between them.
#pragma once

#include <cstdint>

#include "platform/gdiplus/GdiPlusTypes.h"

namespace vx::gdip {

class Bitmap;
class Metafile;
struct DeviceContext;
using HDC = DeviceContext*;

inline constexpr uint32_t SRCCOPY = 0x00CC0020;

// GetDeviceCaps indexes.
inline constexpr int32_t HORZSIZE = 4;
inline constexpr int32_t VERTSIZE = 6;
inline constexpr int32_t HORZRES = 8;
inline constexpr int32_t VERTRES = 10;
inline constexpr int32_t BITSPIXEL = 12;
inline constexpr int32_t LOGPIXELSX = 88;
inline constexpr int32_t LOGPIXELSY = 90;

// Size of the nominal screen.
inline constexpr int32_t kScreenWidth = 1920;
inline constexpr int32_t kScreenHeight = 1080;

// A DC over `width` x `height` pixels at `pixels`, rows `stride` bytes apart (a multiple of 4, at
// least 4 * width). The memory stays the caller's. Null on invalid arguments.
HDC CreateDCForBuffer(void* pixels, int32_t width, int32_t height, int32_t stride);
// A DC over a bitmap (not owned; it must outlive the DC). Null for a null or failed bitmap.
HDC CreateDCForBitmap(Bitmap* bitmap);
HDC CreateDCForMetafile(Metafile* metafile);
// Frees a DC made by one of the functions above. False for null, unknown or freed DCs.
bool DeleteDC(HDC hdc);
// Whether `hdc` is a DC handed out and not yet freed.
bool IsLiveDC(HDC hdc);

// The screen's DC for a null window; null otherwise. Released with ReleaseDC.
HDC GetDC(void* window);
int32_t ReleaseDC(void* window, HDC hdc);

// Copies a w x h block from (sx, sy) of `src` to (x, y) of `dst`, cut to both surfaces. Only
// SRCCOPY is supported. False for a null DC, another operation, or a DC without pixels as target.
bool BitBlt(HDC dst, int32_t x, int32_t y, int32_t w, int32_t h, HDC src, int32_t sx, int32_t sy, uint32_t rop);

int32_t GetDeviceCaps(HDC hdc, int32_t index);

// ---- for the drawing layer ----
enum class DCKind { Buffer, Bitmap, Metafile, Screen };

struct DeviceContext {
  DCKind kind = DCKind::Screen;
  uint8_t* pixels = nullptr;  // Buffer
  int32_t width = 0, height = 0, stride = 0;
  Bitmap* bitmap = nullptr;      // Bitmap
  Metafile* metafile = nullptr;  // Metafile
};

}  // namespace vx::gdip
