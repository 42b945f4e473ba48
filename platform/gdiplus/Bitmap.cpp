/*
 * Owns pixel memory and hands it out by locks, single-pixel access and Bits(). The pixels may be
 * absent for a while: a fill can be pending, or a 24 bpp bitmap may have given its memory up to
 * the drawing copy, and Settle makes them real on first use. Public access therefore first asks
 * linked surfaces to write back, then settles, then reads or writes. Changes raise the version, by
 * which a drawing copy is recognised as stale. A failed creation leaves the width at 0, which the
 * public methods that need pixels refuse.
 */
#include "platform/gdiplus/Bitmap.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/gdiplus/PixelConvert.h"
#include "platform/gdiplus/SourceCache.h"

namespace vx::gdip {
namespace {

// Read by Create and by LockBits for its conversion buffers; a new limit does not affect memory
// already allocated.
std::atomic<uint64_t> g_byteLimit{DefaultBitmapByteLimit};

// Palettes of new bitmaps: black and white; the 16 basic colours; those, a ramp of grays and a
// 6 x 6 x 6 colour cube.
void DefaultPalette(PixelFormat format, ColorPalette& pal) {
  static constexpr ARGB kBasic[16] = {
      0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
      0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
  pal = ColorPalette{};
  switch (format) {
    case PixelFormat1bppIndexed:
      pal.Count = 2;
      pal.Entries[0] = 0xFF000000;
      pal.Entries[1] = 0xFFFFFFFF;
      break;
    case PixelFormat4bppIndexed:
      pal.Count = 16;
      std::copy(std::begin(kBasic), std::end(kBasic), pal.Entries);
      break;
    case PixelFormat8bppIndexed: {
      pal.Count = 256;
      pal.Flags = PaletteFlagsHalftone;
      std::copy(std::begin(kBasic), std::end(kBasic), pal.Entries);
      for (uint32_t i = 0; i < 24; ++i) {
        // The ramp runs from 10 (255 / 25) to 244 (24 * 255 / 25, rounded down), leaving out 0 and
        // 255 because the basic colours already hold black and white.
        uint8_t g = uint8_t((i + 1) * 255 / 25);
        pal.Entries[16 + i] = Color::MakeARGB(255, g, g, g);
      }
      // 16 basic colours and 24 grays come first, so the cube starts at 40 and its 216 entries end
      // exactly at 255. Steps of 51 reach from 0 to 255 in six levels.
      uint32_t k = 40;
      for (uint32_t r = 0; r < 6; ++r)
        for (uint32_t g = 0; g < 6; ++g)
          for (uint32_t b = 0; b < 6; ++b)
            pal.Entries[k++] = Color::MakeARGB(255, uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51));
      break;
    }
    default:
      break;
  }
}

}  // namespace

uint64_t SetBitmapByteLimit(uint64_t bytes) { return g_byteLimit.exchange(bytes); }
uint64_t GetBitmapByteLimit() { return g_byteLimit.load(); }

Bitmap::Bitmap(int32_t width, int32_t height, PixelFormat format) : Image(ImageTypeBitmap) {
  Create(width, height, format);
}

Bitmap::Bitmap(int32_t width, int32_t height, int32_t stride, PixelFormat format, const void* scan0)
    : Image(ImageTypeBitmap) {
  // The source stride must cover the used bytes of a row but needs no 4-byte padding: 3 pixels at
  // 24 bpp need 9 bytes, though the bitmap's own stride is 12. A bad width or format is left for
  // Create to report.
  if (scan0 != nullptr && width > 0 && IsSupportedPixelFormat(format) &&
      uint64_t(std::abs(int64_t(stride))) < (uint64_t(width) * GetPixelFormatSize(format) + 7) / 8) {
    Report(InvalidParameter);
    return;
  }
  Create(width, height, format);
  if (bits_ == nullptr || scan0 == nullptr) return;
  const size_t rowBytes = size_t((uint64_t(width_) * GetPixelFormatSize(format_) + 7) / 8);
  // With a negative stride scan0 is the top row, and each later row lies at a lower address.
  const auto* src = static_cast<const uint8_t*>(scan0);
  for (int32_t y = 0; y < height_; ++y)
    std::memcpy(bits_.get() + size_t(y) * size_t(stride_), src + int64_t(y) * stride, rowBytes);
}

Bitmap::Bitmap(int32_t width, int32_t height, PixelFormat format, uint32_t fill) : Image(ImageTypeBitmap) {
  Create(width, height, format, GetPixelFormatSize(format) == 32 ? &fill : nullptr);
}

Bitmap::~Bitmap() {
  std::vector<BitmapLink*> links;
  // The list is emptied before the calls, so a Detach that calls RemoveLink does not change the
  // vector being walked.
  links.swap(links_);
  for (BitmapLink* link : links) link->Detach();
}

void Bitmap::Create(int32_t width, int32_t height, PixelFormat format, const uint32_t* fill) {
  if (!IsGdiplusStarted()) {
    Report(GdiplusNotInitialized);
    return;
  }
  if (width <= 0 || height <= 0 || !IsSupportedPixelFormat(format)) {
    Report(InvalidParameter);
    return;
  }
  const uint64_t stride = BitmapStride(uint64_t(width), format);
  const uint64_t bytes = stride * uint64_t(height);  // both below 2^38: no overflow
  if (stride > uint64_t(INT32_MAX) || bytes > g_byteLimit.load()) {
    Report(OutOfMemory);
    return;
  }
  // A fill is written when the pixels are first used: fresh mapped pages stay unused until then.
  const bool deferred = fill != nullptr && *fill != 0;
  bits_ = deferred ? AllocateUnsetPixels(bytes) : AllocatePixels(bytes);
  if (bits_ == nullptr) {
    Report(OutOfMemory);
    return;
  }
  if (deferred) {
    pendingFill_ = true;
    fill_ = *fill;
  }
  // The size is set only once the memory exists. On each earlier return width_ stays 0, so
  // IsValid() is false.
  width_ = width;
  height_ = height;
  format_ = format;
  stride_ = int32_t(stride);
  DefaultPalette(format, palette_);
}

void Bitmap::Settle() {
  if (pendingFill_) {
    pendingFill_ = false;
    FillPixels(bits_.get(), uint64_t(stride_) * uint64_t(height_), fill_);
  }
  if (inCache_) {
    PixelBytes p = AllocatePixels(uint64_t(stride_) * uint64_t(height_));
    // Thrown before any member changes: inCache_ stays set and the drawing copy remains the only,
    // intact holder of the pixels.
    if (p == nullptr) throw std::bad_alloc();
    const uint8_t* from = cache_->pixels.get();
    for (int32_t y = 0; y < height_; ++y) {
      const auto* s = reinterpret_cast<const uint32_t*>(from + size_t(y) * size_t(width_) * 4);
      uint8_t* d = p.get() + size_t(y) * size_t(stride_);
      for (int32_t x = 0; x < width_; ++x, d += 3) {
        // The copy holds one 32-bit value per pixel, and the bitmap stores blue first: 0xFF112233
        // becomes the bytes 33, 22, 11. The alpha byte is dropped, as the copy is opaque.
        d[0] = uint8_t(s[x]);
        d[1] = uint8_t(s[x] >> 8);
        d[2] = uint8_t(s[x] >> 16);
      }
    }
    bits_ = std::move(p);
    inCache_ = false;
  }
}

// Callers that report a Status run this first; after it succeeds, their next Bits() has nothing
// left to allocate and cannot throw.
bool Bitmap::Settled() {
  try {
    Bits();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool Bitmap::HandPixelsToCache() {
  if (inCache_) return true;
  // The copy must match the current version, be unreduced and have tightly packed rows of width *
  // 4 bytes, because Settle rebuilds from exactly that layout. An exposed pointer, a lock or a
  // linked surface could still reach the old memory, so each of them rules the exchange out.
  if (format_ != PixelFormat24bppRGB || exposed_ || locked_ || pendingFill_ || !links_.empty() || !cache_ ||
      !cache_->pixels || cache_->version != version_ || cache_->reduceX != 1 || cache_->reduceY != 1 ||
      cache_->surface == nullptr || Cairo().cairo_image_surface_get_width(cache_->surface) != width_ ||
      Cairo().cairo_image_surface_get_height(cache_->surface) != height_ ||
      Cairo().cairo_image_surface_get_stride(cache_->surface) != width_ * 4)
    return false;
  DiscardPixels(std::move(bits_));
  // From here Address() no longer gives the pixels, and cache_ must be kept until Settle has run.
  inCache_ = true;
  return true;
}

Status Bitmap::SetResolution(float dpiX, float dpiY) {
  if (!IsValid()) return Report(InvalidParameter);
  // The negated comparisons also refuse NaN.
  if (!(dpiX > 0) || !(dpiY > 0) || !std::isfinite(dpiX) || !std::isfinite(dpiY))
    return Report(InvalidParameter);
  dpiX_ = dpiX;
  dpiY_ = dpiY;
  return Ok;
}

int32_t Bitmap::GetPaletteSize() const { return PaletteByteSize(palette_.Count); }

Status Bitmap::GetPalette(ColorPalette* palette, int32_t size) const {
  if (!IsValid() || palette == nullptr) return Report(InvalidParameter);
  if (size < GetPaletteSize()) return Report(InvalidParameter);
  // Only the bytes in use: the caller's buffer may be no larger than that.
  std::memcpy(palette, &palette_, size_t(GetPaletteSize()));
  return Ok;
}

Status Bitmap::SetPalette(const ColorPalette* palette) {
  if (!IsValid() || palette == nullptr || palette->Count > MaxPaletteEntries)
    return Report(InvalidParameter);
  ColorPalette p;
  // Only the entries that Count covers are read, since the caller's palette may be allocated no
  // larger.
  std::memcpy(&p, palette, size_t(PaletteByteSize(palette->Count)));
  palette_ = p;
  // The stored indices stay the same but now mean other colours, so copies made from them are out
  // of date.
  Touch();
  return Ok;
}

void Bitmap::SyncLinks() {
  // WriteBack must not add or remove links, as that would invalidate this loop's iterators.
  for (BitmapLink* link : links_) link->WriteBack();
}

void Bitmap::AddLink(BitmapLink* link) { links_.push_back(link); }

void Bitmap::RemoveLink(BitmapLink* link) { std::erase(links_, link); }

Status Bitmap::ConvertRect(const Rect& r, PixelFormat format, uint8_t* dst, int64_t dstStride) const {
  const uint8_t* base = Bits();
  // Rows can be copied bytewise only if the rectangle starts on a byte: at 1 bpp X = 8 gives
  // offset 1, while X = 3 starts inside a byte and takes the index path below.
  if (format == format_ && (int64_t(r.X) * GetPixelFormatSize(format)) % 8 == 0) {
    const size_t rowBytes = size_t((uint64_t(r.Width) * GetPixelFormatSize(format) + 7) / 8);
    const size_t off = size_t(uint64_t(r.X) * GetPixelFormatSize(format) / 8);
    for (int32_t y = 0; y < r.Height; ++y)
      std::memcpy(dst + int64_t(y) * dstStride, base + size_t(r.Y + y) * size_t(stride_) + off, rowBytes);
    return Ok;
  }
  if (IsIndexedPixelFormat(format)) {
    if (!IsIndexedPixelFormat(format_)) return InvalidParameter;
    // Between indexed formats the indices themselves are carried over, without matching colours
    // through the palette.
    std::unique_ptr<uint8_t[]> idx(new (std::nothrow) uint8_t[size_t(r.Width)]);
    if (!idx) return OutOfMemory;
    for (int32_t y = 0; y < r.Height; ++y) {
      ReadIndexRow(base + size_t(r.Y + y) * size_t(stride_), format_, r.X, r.Width, idx.get());
      uint8_t* out = dst + int64_t(y) * dstStride;
      // A row below 8 bpp may end inside a byte: 10 pixels at 1 bpp take 2 bytes, and clearing
      // them first leaves the 6 unused bits at 0.
      if (GetPixelFormatSize(format) < 8) std::memset(out, 0, size_t((uint64_t(r.Width) * GetPixelFormatSize(format) + 7) / 8));
      WriteIndexRow(out, format, 0, r.Width, idx.get());
    }
    return Ok;
  }
  std::unique_ptr<ARGB[]> row(new (std::nothrow) ARGB[size_t(r.Width)]);
  if (!row) return OutOfMemory;
  for (int32_t y = 0; y < r.Height; ++y) {
    // Other conversions go through ARGB one row at a time, so the extra memory is a single row
    // whatever the height.
    ReadArgbRow(base + size_t(r.Y + y) * size_t(stride_), format_, r.X, r.Width, palette_, row.get());
    WriteArgbRow(dst + int64_t(y) * dstStride, format, 0, r.Width, palette_, row.get());
  }
  return Ok;
}

void Bitmap::WriteBackRect(const Rect& r, PixelFormat format, const uint8_t* src, int64_t srcStride) {
  // Bits() has nothing to settle here: LockBits settled the pixels, and HandPixelsToCache refuses
  // while the lock is in force.
  uint8_t* base = Bits();
  // Mirrors ConvertRect: indices stay indices when both sides are indexed, and otherwise the row
  // passes through ARGB with this bitmap's palette.
  if (IsIndexedPixelFormat(format) && IsIndexedPixelFormat(format_)) {
    std::unique_ptr<uint8_t[]> idx(new (std::nothrow) uint8_t[size_t(r.Width)]);
    if (!idx) return;
    for (int32_t y = 0; y < r.Height; ++y) {
      ReadIndexRow(src + int64_t(y) * srcStride, format, 0, r.Width, idx.get());
      WriteIndexRow(base + size_t(r.Y + y) * size_t(stride_), format_, r.X, r.Width, idx.get());
    }
    return;
  }
  std::unique_ptr<ARGB[]> row(new (std::nothrow) ARGB[size_t(r.Width)]);
  if (!row) return;
  for (int32_t y = 0; y < r.Height; ++y) {
    ReadArgbRow(src + int64_t(y) * srcStride, format, 0, r.Width, palette_, row.get());
    WriteArgbRow(base + size_t(r.Y + y) * size_t(stride_), format_, r.X, r.Width, palette_, row.get());
  }
}

Status Bitmap::LockBits(const Rect* rect, uint32_t flags, PixelFormat format, BitmapData* data) {
  if (!IsValid() || data == nullptr) return Report(InvalidParameter);
  if (locked_) return Report(WrongState);
  if ((flags & (ImageLockModeRead | ImageLockModeWrite)) == 0 ||
      (flags & ~uint32_t(ImageLockModeRead | ImageLockModeWrite | ImageLockModeUserInputBuf)) != 0)
    return Report(InvalidParameter);
  if (!IsSupportedPixelFormat(format)) return Report(InvalidParameter);
  if (IsIndexedPixelFormat(format) && !IsIndexedPixelFormat(format_)) return Report(InvalidParameter);
  Rect r = rect ? *rect : Rect(0, 0, width_, height_);
  // The far edges are tested by subtraction, because X + Width could overflow a 32-bit integer.
  // With width 100 and X = 90, a Width of 10 passes and 11 does not.
  if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || r.Width > width_ - r.X ||
      r.Height > height_ - r.Y)
    return Report(InvalidParameter);

  // Drawing still held by linked surfaces must reach the bitmap's memory before it is read or its
  // address is handed out.
  SyncLinks();
  if (!Settled()) return Report(OutOfMemory);
  const bool user = (flags & ImageLockModeUserInputBuf) != 0;
  const uint32_t bpp = GetPixelFormatSize(format);
  void* scan0 = nullptr;
  int64_t stride = 0;
  PixelBytes buffer;
  if (user) {
    if (data->Scan0 == nullptr) return Report(InvalidParameter);
    stride = data->Stride;
    // A caller's stride may be negative, so its magnitude is what must cover a row.
    if (uint64_t(std::abs(stride)) < (uint64_t(r.Width) * bpp + 7) / 8) return Report(InvalidParameter);
    scan0 = data->Scan0;
  } else if (format == format_ && (uint64_t(r.X) * bpp) % 8 == 0) {
    scan0 = Bits() + size_t(r.Y) * size_t(stride_) + size_t(uint64_t(r.X) * bpp / 8);
    stride = stride_;
  } else {
    const uint64_t s = BitmapStride(uint64_t(r.Width), format);
    const uint64_t bytes = s * uint64_t(r.Height);
    if (s > uint64_t(INT32_MAX) || bytes > g_byteLimit.load()) return Report(OutOfMemory);
    buffer = AllocatePixels(bytes);
    if (!buffer) return Report(OutOfMemory);
    scan0 = buffer.get();
    stride = int64_t(s);
  }
  const bool direct = scan0 != nullptr && buffer == nullptr && !user;
  // A write-only lock does not load the present pixels, yet UnlockBits writes the whole rectangle
  // back, so the caller must set every pixel in it.
  if (!direct && (flags & ImageLockModeRead) != 0) {
    Status st = ConvertRect(r, format, static_cast<uint8_t*>(scan0), stride);
    if (st != Ok) return Report(st);
  }

  // The lock is recorded only after the last check that can fail, so a refused call leaves the
  // bitmap unlocked.
  locked_ = true;
  lockFlags_ = flags;
  lockRect_ = r;
  lockFormat_ = format;
  // Null marks a direct lock, where the caller wrote into the bitmap itself and UnlockBits has
  // nothing to copy.
  lockScan0_ = direct ? nullptr : scan0;
  lockStride_ = stride;
  lockBuffer_ = std::move(buffer);
  // Unlocking does not clear this: the pointer stays valid afterwards, so the pixels may change
  // without a new version and must not move to the drawing copy.
  if (direct) exposed_ = true;
  Touch();

  data->Width = uint32_t(r.Width);
  data->Height = uint32_t(r.Height);
  data->Stride = int32_t(stride);
  data->PixelFormat = format;
  data->Scan0 = scan0;
  data->Reserved = 0;
  return Ok;
}

Status Bitmap::UnlockBits(BitmapData* data) {
  if (data == nullptr) return Report(InvalidParameter);
  if (!locked_) return Report(WrongState);
  // Rectangle, format, address and stride come from the values saved by LockBits, not from data,
  // so changes the caller made to data have no effect.
  if (lockScan0_ != nullptr && (lockFlags_ & ImageLockModeWrite) != 0)
    WriteBackRect(lockRect_, lockFormat_, static_cast<const uint8_t*>(lockScan0_), lockStride_);
  locked_ = false;
  lockScan0_ = nullptr;
  // Released only after the write-back, which may read from it; a Scan0 that pointed into this
  // buffer is invalid from here on.
  lockBuffer_.reset();
  Touch();
  return Ok;
}

Status Bitmap::GetPixel(int32_t x, int32_t y, Color* color) const {
  if (!IsValid() || color == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_)
    return Report(InvalidParameter);
  // Although const, reading a pixel may pull in drawing from linked surfaces and write a pending
  // fill.
  const_cast<Bitmap*>(this)->SyncLinks();
  if (!const_cast<Bitmap*>(this)->Settled()) return Report(OutOfMemory);
  ARGB c;
  ReadArgbRow(Bits() + size_t(y) * size_t(stride_), format_, x, 1, palette_, &c);
  color->SetValue(c);
  return Ok;
}

Status Bitmap::SetPixel(int32_t x, int32_t y, const Color& color) {
  if (!IsValid() || x < 0 || y < 0 || x >= width_ || y >= height_) return Report(InvalidParameter);
  // Earlier drawing is written back first, so that it lands under the new pixel instead of over
  // it.
  SyncLinks();
  if (!Settled()) return Report(OutOfMemory);
  ARGB c = color.GetValue();
  WriteArgbRow(Bits() + size_t(y) * size_t(stride_), format_, x, 1, palette_, &c);
  Touch();
  return Ok;
}

}  // namespace vx::gdip
