// Basic values of the drawing layer: statuses, pixel formats, geometry, colours, lock records,
// palettes and the start-up entry points. Numeric values are those the library's callers expect.
#pragma once

#include <cstdint>

namespace vx::gdip {

// Result of every operation. Unscoped so that callers can pass values on as plain integers.
enum Status : int32_t {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20,
  ProfileNotFound = 21,
};

// ---- Pixel formats ------------------------------------------------------------------------------
// Bits 8..15 hold the bits per pixel; the high bits are flags.
using PixelFormat = int32_t;

inline constexpr PixelFormat PixelFormatIndexed = 0x00010000;
inline constexpr PixelFormat PixelFormatGDI = 0x00020000;
inline constexpr PixelFormat PixelFormatAlpha = 0x00040000;
inline constexpr PixelFormat PixelFormatPAlpha = 0x00080000;
inline constexpr PixelFormat PixelFormatExtended = 0x00100000;
inline constexpr PixelFormat PixelFormatCanonical = 0x00200000;

inline constexpr PixelFormat PixelFormatUndefined = 0;
inline constexpr PixelFormat PixelFormatDontCare = 0;
inline constexpr PixelFormat PixelFormat1bppIndexed = 0x00030101;
inline constexpr PixelFormat PixelFormat4bppIndexed = 0x00030402;
inline constexpr PixelFormat PixelFormat8bppIndexed = 0x00030803;
inline constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
inline constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
inline constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;
// Known to the model but not made here (bitmaps come in the six formats above).
inline constexpr PixelFormat PixelFormat16bppGrayScale = 0x00101004;
inline constexpr PixelFormat PixelFormat16bppRGB555 = 0x00021005;
inline constexpr PixelFormat PixelFormat16bppRGB565 = 0x00021006;
inline constexpr PixelFormat PixelFormat16bppARGB1555 = 0x00061007;
inline constexpr PixelFormat PixelFormat48bppRGB = 0x0010300C;
inline constexpr PixelFormat PixelFormat64bppARGB = 0x0034400D;
inline constexpr PixelFormat PixelFormat64bppPARGB = 0x001C400E;

inline constexpr uint32_t GetPixelFormatSize(PixelFormat f) { return (uint32_t(f) >> 8) & 0xFF; }
inline constexpr bool IsIndexedPixelFormat(PixelFormat f) { return (f & PixelFormatIndexed) != 0; }
inline constexpr bool IsAlphaPixelFormat(PixelFormat f) { return (f & PixelFormatAlpha) != 0; }
// One of the six formats that bitmaps are made in.
inline constexpr bool IsSupportedPixelFormat(PixelFormat f) {
  return f == PixelFormat1bppIndexed || f == PixelFormat4bppIndexed || f == PixelFormat8bppIndexed ||
         f == PixelFormat24bppRGB || f == PixelFormat32bppARGB || f == PixelFormat32bppPARGB;
}

// ---- Geometry -----------------------------------------------------------------------------------
struct Point {
  int32_t X = 0, Y = 0;
  constexpr Point() = default;
  constexpr Point(int32_t x, int32_t y) : X(x), Y(y) {}
};

struct PointF {
  float X = 0, Y = 0;
  constexpr PointF() = default;
  constexpr PointF(float x, float y) : X(x), Y(y) {}
};

struct Size {
  int32_t Width = 0, Height = 0;
  constexpr Size() = default;
  constexpr Size(int32_t w, int32_t h) : Width(w), Height(h) {}
};

struct SizeF {
  float Width = 0, Height = 0;
  constexpr SizeF() = default;
  constexpr SizeF(float w, float h) : Width(w), Height(h) {}
};

struct Rect {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  constexpr Rect() = default;
  constexpr Rect(int32_t x, int32_t y, int32_t w, int32_t h) : X(x), Y(y), Width(w), Height(h) {}
  constexpr int32_t GetLeft() const { return X; }
  constexpr int32_t GetTop() const { return Y; }
  constexpr int32_t GetRight() const { return X + Width; }
  constexpr int32_t GetBottom() const { return Y + Height; }
  constexpr bool IsEmptyArea() const { return Width <= 0 || Height <= 0; }
};

struct RectF {
  float X = 0, Y = 0, Width = 0, Height = 0;
  constexpr RectF() = default;
  constexpr RectF(float x, float y, float w, float h) : X(x), Y(y), Width(w), Height(h) {}
  constexpr float GetLeft() const { return X; }
  constexpr float GetTop() const { return Y; }
  constexpr float GetRight() const { return X + Width; }
  constexpr float GetBottom() const { return Y + Height; }
  constexpr bool IsEmptyArea() const { return !(Width > 0) || !(Height > 0); }
};

// ---- Colours ------------------------------------------------------------------------------------
// 32-bit colour, alpha in the top byte, then red, green, blue; not premultiplied.
using ARGB = uint32_t;

class Color {
 public:
  static constexpr ARGB MakeARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return (ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | ARGB(b);
  }
  constexpr Color() = default;  // opaque black
  constexpr explicit Color(ARGB argb) : argb_(argb) {}
  constexpr Color(uint8_t r, uint8_t g, uint8_t b) : argb_(MakeARGB(255, r, g, b)) {}
  constexpr Color(uint8_t a, uint8_t r, uint8_t g, uint8_t b) : argb_(MakeARGB(a, r, g, b)) {}

  constexpr ARGB GetValue() const { return argb_; }
  constexpr void SetValue(ARGB argb) { argb_ = argb; }
  constexpr uint8_t GetA() const { return uint8_t(argb_ >> 24); }
  constexpr uint8_t GetR() const { return uint8_t(argb_ >> 16); }
  constexpr uint8_t GetG() const { return uint8_t(argb_ >> 8); }
  constexpr uint8_t GetB() const { return uint8_t(argb_); }
  constexpr bool operator==(const Color&) const = default;

 private:
  ARGB argb_ = 0xFF000000u;
};

// ---- Locking pixels -----------------------------------------------------------------------------
enum ImageLockMode : uint32_t {
  ImageLockModeRead = 0x0001,
  ImageLockModeWrite = 0x0002,
  ImageLockModeUserInputBuf = 0x0004,
};

// Filled by LockBits. With ImageLockModeUserInputBuf the caller sets Scan0 and Stride (which may
// be negative for bottom-up rows) before the call.
struct BitmapData {
  uint32_t Width = 0;
  uint32_t Height = 0;
  int32_t Stride = 0;
  gdip::PixelFormat PixelFormat = PixelFormatUndefined;
  void* Scan0 = nullptr;
  uintptr_t Reserved = 0;
};

// ---- Palettes -----------------------------------------------------------------------------------
enum PaletteFlags : uint32_t {
  PaletteFlagsHasAlpha = 0x0001,
  PaletteFlagsGrayScale = 0x0002,
  PaletteFlagsHalftone = 0x0004,
};

inline constexpr uint32_t MaxPaletteEntries = 256;

// A palette as handed in and out: Flags, Count, then Count entries. The record reserves room for
// the largest palette; GetPaletteSize tells how many bytes of it are in use (8 + 4 * Count), so a
// buffer of that size is enough for GetPalette.
struct ColorPalette {
  uint32_t Flags = 0;
  uint32_t Count = 0;
  ARGB Entries[MaxPaletteEntries] = {};
};

inline constexpr int32_t PaletteByteSize(uint32_t count) { return int32_t(8 + 4 * count); }

// ---- Start-up and shut-down ---------------------------------------------------------------------
// Until GdiplusStartup succeeds, and after the last GdiplusShutdown, every object creation fails
// with GdiplusNotInitialized. Existing objects can always be used and destroyed.
struct GdiplusStartupInput {
  uint32_t GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  int32_t SuppressBackgroundThread = 0;
  int32_t SuppressExternalCodecs = 0;
};

struct GdiplusStartupOutput {
  void* NotificationHook = nullptr;
  void* NotificationUnhook = nullptr;
};

// Hands out a token; every token counts as one start-up until shut down with it.
// Versions 1 and 2 are accepted; any other gives UnsupportedGdiplusVersion.
Status GdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
// Ends the start-up of `token`; unknown or already used tokens are ignored.
void GdiplusShutdown(uintptr_t token);
// True while at least one start-up is live.
bool IsGdiplusStarted();

}  // namespace vx::gdip
