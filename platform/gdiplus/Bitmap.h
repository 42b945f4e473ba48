// Bitmaps in six pixel formats, with the layout callers read and write directly:
// rows top-down, stride = ceil(width * bpp / 32) * 4; 1 and 4 bpp pack the leftmost pixel in the
// high bits; 24 bpp is B, G, R; 32 bpp is B, G, R, A (premultiplied for PARGB). New pixels are 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/Image.h"
#include "platform/gdiplus/PixelMemory.h"

namespace vx::gdip {

class Bitmap;

struct SourceCache;

// A drawing surface over an image. For a bitmap drawn through a copy of its pixels (24 bpp,
// ARGB) it writes them back when the bitmap's own memory is about to be read or locked.
class BitmapLink {
 public:
  virtual void WriteBack() = 0;
  // The bitmap is being destroyed: drop every reference to it.
  virtual void Detach() = 0;

 protected:
  ~BitmapLink() = default;
};

// Bytes a new bitmap may take; creation beyond it fails with OutOfMemory. Returns the old value.
uint64_t SetBitmapByteLimit(uint64_t bytes);
uint64_t GetBitmapByteLimit();
inline constexpr uint64_t DefaultBitmapByteLimit = uint64_t(1) << 30;

// Row size of a bitmap in `format`, in 64-bit arithmetic.
inline constexpr uint64_t BitmapStride(uint64_t width, PixelFormat format) {
  return (width * GetPixelFormatSize(format) + 31) / 32 * 4;
}

class Bitmap : public Image {
 public:
  // A zero-filled bitmap. A size below 1, an unknown format or a failed start-up leave a bitmap
  // of width and height 0 whose GetLastStatus tells why; creation never throws.
  Bitmap(int32_t width, int32_t height, PixelFormat format = PixelFormat32bppARGB);
  // A bitmap whose pixels are copied from `scan0` (rows `stride` bytes apart, negative for
  // bottom-up data); the bitmap owns its copy. A null `scan0` gives zero-filled pixels.
  Bitmap(int32_t width, int32_t height, int32_t stride, PixelFormat format, const void* scan0);
  // A 32 bpp bitmap whose every pixel holds `fill` as stored (B, G, R, A from the low byte): its
  // memory is written once, not zeroed first, and only when its pixels are first used (a fresh
  // page bitmap takes no memory while the first drawing's images are decoded). Other formats are
  // zero-filled as above.
  Bitmap(int32_t width, int32_t height, PixelFormat format, uint32_t fill);
  ~Bitmap() override;

  // False when creation failed.
  bool IsValid() const { return width_ > 0; }

  uint32_t GetWidth() const override { return uint32_t(width_); }
  uint32_t GetHeight() const override { return uint32_t(height_); }
  PixelFormat GetPixelFormat() const override { return format_; }
  float GetHorizontalResolution() const override { return dpiX_; }
  float GetVerticalResolution() const override { return dpiY_; }
  Status SetResolution(float dpiX, float dpiY);

  int32_t GetPaletteSize() const override;
  Status GetPalette(ColorPalette* palette, int32_t size) const override;
  Status SetPalette(const ColorPalette* palette) override;
  // The palette itself (Count 0 for the formats without one).
  const ColorPalette& Palette() const { return palette_; }

  // Row access. `rect` null means the whole bitmap. In the bitmap's own format (without
  // ImageLockModeUserInputBuf) Scan0 points into the bitmap's memory and stays valid for the
  // bitmap's life. Other formats are converted into a buffer (the caller's with
  // ImageLockModeUserInputBuf) and, with ImageLockModeWrite, written back by UnlockBits.
  // One lock at a time: a second one gives WrongState.
  Status LockBits(const Rect* rect, uint32_t flags, PixelFormat format, BitmapData* data);
  Status UnlockBits(BitmapData* data);

  Status GetPixel(int32_t x, int32_t y, Color* color) const;
  Status SetPixel(int32_t x, int32_t y, const Color& color);

  // ---- for the drawing layer ----
  // The pixels, with a pending fill written, or pixels handed to the drawing copy taken back,
  // first (taking them back may throw std::bad_alloc).
  uint8_t* Bits() {
    if (pendingFill_ || inCache_) Settle();
    return bits_.get();
  }
  const uint8_t* Bits() const { return const_cast<Bitmap*>(this)->Bits(); }
  // Where the pixels live, without writing a pending fill: for surfaces over the memory whose
  // users call Bits() before each use.
  uint8_t* Address() const { return bits_.get(); }
  // The fill has not been written yet.
  bool FillPending() const { return pendingFill_; }
  // A lock is in force.
  bool Locked() const { return locked_; }
  // A 24 bpp bitmap whose drawing copy in Cache() (opaque ARGB32 rows of its size, made from its
  // current pixels) holds every pixel exactly gives up its own memory: Bits() makes it again from
  // the copy. False, with nothing done, when its pixels may be reached another way (a pointer
  // handed out, a lock, a surface drawing on it).
  bool HandPixelsToCache();
  // The drawing copy holds the only pixels: it must stay.
  bool PixelsInCache() const { return inCache_; }
  int32_t Stride() const { return stride_; }
  // Changes whenever the pixels may have changed (locks, drawing, write-backs).
  uint64_t Version() const { return version_; }
  // A pointer into the pixels was handed out (a lock in the bitmap's own format): they may
  // change at any time without a new version.
  bool PixelsExposed() const { return exposed_; }
  void Touch() { ++version_; }
  // Asks every linked surface to write its pixels back into the bitmap's memory.
  void SyncLinks();
  void AddLink(BitmapLink* link);
  void RemoveLink(BitmapLink* link);
  // Cache of this bitmap as a drawing source, owned by the bitmap (managed by the drawing code).
  std::unique_ptr<SourceCache>& Cache() const { return cache_; }

 private:
  void Create(int32_t width, int32_t height, PixelFormat format, const uint32_t* fill = nullptr);
  void Settle();
  // Settle() without throwing: false when the pixels could not be made again.
  bool Settled();
  Status ConvertRect(const Rect& r, PixelFormat format, uint8_t* dst, int64_t dstStride) const;
  void WriteBackRect(const Rect& r, PixelFormat format, const uint8_t* src, int64_t srcStride);

  int32_t width_ = 0;
  int32_t height_ = 0;
  PixelFormat format_ = PixelFormatUndefined;
  int32_t stride_ = 0;
  PixelBytes bits_;
  bool pendingFill_ = false;
  bool inCache_ = false;
  uint32_t fill_ = 0;
  ColorPalette palette_;
  float dpiX_ = 96.0f;
  float dpiY_ = 96.0f;
  uint64_t version_ = 1;
  bool exposed_ = false;
  std::vector<BitmapLink*> links_;
  mutable std::unique_ptr<SourceCache> cache_;

  // The lock in force.
  bool locked_ = false;
  uint32_t lockFlags_ = 0;
  Rect lockRect_;
  PixelFormat lockFormat_ = PixelFormatUndefined;
  void* lockScan0_ = nullptr;
  int64_t lockStride_ = 0;
  PixelBytes lockBuffer_;
};

}  // namespace vx::gdip
