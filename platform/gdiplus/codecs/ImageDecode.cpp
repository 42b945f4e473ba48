#include "platform/com/ForeignCall.h"
#include "platform/gdiplus/codecs/ImageDecode.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tiffio.h>

#include "platform/gdiplus/codecs/CodecStatus.h"
#include "platform/gdiplus/codecs/JpegDecoder.h"
#include "platform/gdiplus/codecs/TiffDecoder.h"

namespace vx::gdip {
namespace {

using codecs::CodecResult;

bool IsJpeg(const uint8_t* p, size_t n) { return n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF; }

bool IsTiff(const uint8_t* p, size_t n) {
  return n >= 4 && ((std::memcmp(p, "II\x2A\x00", 4) == 0) || std::memcmp(p, "MM\x00\x2A", 4) == 0);
}

// A new bitmap with its whole memory locked for writing; the lock ends with the object.
class Target {
 public:
  Target(int32_t w, int32_t h, PixelFormat f) : bitmap(std::make_unique<Bitmap>(w, h, f)) {
    if (!bitmap->IsValid()) {
      status = bitmap->GetLastStatus();
      if (status == Ok) status = OutOfMemory;
      return;
    }
    status = bitmap->LockBits(nullptr, ImageLockModeWrite, f, &data_);
    locked_ = status == Ok;
  }
  ~Target() { Unlock(); }
  void Unlock() {
    if (locked_) bitmap->UnlockBits(&data_);
    locked_ = false;
  }
  uint8_t* Scan0() const { return static_cast<uint8_t*>(data_.Scan0); }
  ptrdiff_t Stride() const { return data_.Stride; }

  std::unique_ptr<Bitmap> bitmap;
  Status status = Ok;

 private:
  BitmapData data_;
  bool locked_ = false;
};

void SetResolution(Bitmap& b, float dpiX, float dpiY) {
  if (dpiX > 0 && dpiY > 0) b.SetResolution(dpiX, dpiY);
}

void SetPalette(Bitmap& b, std::initializer_list<ARGB> entries, uint32_t flags) {
  ColorPalette pal;
  pal.Flags = flags;
  for (ARGB c : entries) pal.Entries[pal.Count++] = c;
  b.SetPalette(&pal);
}

Status DecodeJpeg(const uint8_t* data, size_t size, std::unique_ptr<Bitmap>& out) {
  codecs::JpegDecoder decoder(data, size);
  codecs::JpegHeader h;
  CodecResult r = decoder.ReadHeader(h);
  if (!r.ok()) return codecs::StatusOf(r);
  const bool gray = h.color == codecs::JpegColor::Gray;
  Target t(h.width, h.height, gray ? PixelFormat8bppIndexed : PixelFormat24bppRGB);
  if (t.status != Ok) return t.status;
  r = decoder.Decode(gray ? codecs::JpegOutput::Gray8 : codecs::JpegOutput::BGR24, t.Scan0(),
                     t.Stride());
  if (!r.ok()) return codecs::StatusOf(r);
  t.Unlock();
  if (gray) {
    ColorPalette pal;
    pal.Flags = PaletteFlagsGrayScale;
    pal.Count = 256;
    for (uint32_t i = 0; i < 256; ++i) pal.Entries[i] = Color::MakeARGB(255, uint8_t(i), uint8_t(i), uint8_t(i));
    t.bitmap->SetPalette(&pal);
  }
  SetResolution(*t.bitmap, h.DpiX(), h.DpiY());
  out = std::move(t.bitmap);
  return Ok;
}

void SetBilevelPalette(Bitmap& b, TIFF* tif, uint16_t photometric) {
  if (photometric == PHOTOMETRIC_MINISWHITE) {
    SetPalette(b, {0xFFFFFFFF, 0xFF000000}, 0);
  } else if (photometric == PHOTOMETRIC_PALETTE) {
    uint16_t *r = nullptr, *g = nullptr, *bl = nullptr;
    if (codecs::TiffLib().TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &bl) && r && g && bl)
      SetPalette(b, {Color::MakeARGB(255, uint8_t(r[0] >> 8), uint8_t(g[0] >> 8), uint8_t(bl[0] >> 8)),
                     Color::MakeARGB(255, uint8_t(r[1] >> 8), uint8_t(g[1] >> 8), uint8_t(bl[1] >> 8))},
                 0);
  }
  // Min-is-black keeps the default black and white.
}

Status DecodeTiff(const uint8_t* data, size_t size, std::unique_ptr<Bitmap>& out) {
  codecs::TiffDecoder decoder(data, size);
  codecs::TiffHeader h;
  CodecResult r = decoder.ReadHeader(h);
  if (!r.ok()) return codecs::StatusOf(r);
  if (h.Bilevel()) {
    Target t(h.width, h.height, PixelFormat1bppIndexed);
    if (t.status != Ok) return t.status;
    r = decoder.DecodeBilevel(t.Scan0(), t.Stride());
    if (!r.ok()) return codecs::StatusOf(r);
    t.Unlock();
    SetBilevelPalette(*t.bitmap, decoder.Tiff(), h.photometric);
    SetResolution(*t.bitmap, h.dpiX, h.dpiY);
    out = std::move(t.bitmap);
    return Ok;
  }
  Target t(h.width, h.height, h.extraSamples > 0 ? PixelFormat32bppPARGB : PixelFormat32bppARGB);
  if (t.status != Ok) return t.status;
  r = decoder.DecodePremultipliedBGRA(t.Scan0(), t.Stride());
  if (!r.ok()) return codecs::StatusOf(r);
  t.Unlock();
  SetResolution(*t.bitmap, h.dpiX, h.dpiY);
  out = std::move(t.bitmap);
  return Ok;
}

}  // namespace

VX_FOREIGN_COM_CALL Status CreateBitmapFromStream(IStream* stream, std::unique_ptr<Bitmap>& bitmap) {
  bitmap.reset();
  if (stream == nullptr) return InvalidParameter;
  if (!IsGdiplusStarted()) return GdiplusNotInitialized;
  const uint64_t limit = GetBitmapByteLimit();
  std::string data;
  constexpr ULONG kChunk = 1 << 16;
  for (;;) {
    const size_t at = data.size();
    if (at > limit) return OutOfMemory;
    data.resize(at + kChunk);
    ULONG got = 0;
    const HRESULT hr = stream->Read(data.data() + at, kChunk, &got);
    if (hr != VXL_S_OK && hr != VXL_S_FALSE) return Win32Error;
    data.resize(at + std::min<ULONG>(got, kChunk));
    if (got == 0) break;
  }
  return CreateBitmapFromMemory(data.data(), data.size(), bitmap);
}

Status CreateBitmapFromMemory(const void* data, size_t size, std::unique_ptr<Bitmap>& bitmap) {
  bitmap.reset();
  if (data == nullptr && size != 0) return InvalidParameter;
  if (!IsGdiplusStarted()) return GdiplusNotInitialized;
  const auto* p = static_cast<const uint8_t*>(data);
  if (IsJpeg(p, size)) return DecodeJpeg(p, size, bitmap);
  if (IsTiff(p, size)) return DecodeTiff(p, size, bitmap);
  return UnknownImageFormat;
}

}  // namespace vx::gdip
