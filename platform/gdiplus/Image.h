// Common base of bitmaps and metafiles: size, format, resolution, palette and the last status.
#pragma once

#include <cstdint>

#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/LastStatus.h"

namespace vx::gdip {

enum ImageType : int32_t {
  ImageTypeUnknown = 0,
  ImageTypeBitmap = 1,
  ImageTypeMetafile = 2,
};

class Image : public LastStatus {
 public:
  virtual ~Image() = default;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  ImageType GetType() const { return type_; }

  virtual uint32_t GetWidth() const = 0;
  virtual uint32_t GetHeight() const = 0;
  virtual PixelFormat GetPixelFormat() const = 0;
  virtual float GetHorizontalResolution() const = 0;
  virtual float GetVerticalResolution() const = 0;

  // Palette: its size in bytes (8 + 4 * Count), a copy into `palette` (which must hold `size`
  // bytes), and a replacement (Count at most 256).
  virtual int32_t GetPaletteSize() const { return PaletteByteSize(0); }
  virtual Status GetPalette(ColorPalette* palette, int32_t size) const;
  virtual Status SetPalette(const ColorPalette* palette);

 protected:
  explicit Image(ImageType type) : type_(type) {}

 private:
  ImageType type_;
};

}  // namespace vx::gdip
