// Bitmaps decoded from JPEG and TIFF data.
#pragma once

#include <cstddef>
#include <memory>

#include <vexlarion/vxl_com.h>

#include "platform/gdiplus/Bitmap.h"

namespace vx::gdip {

// Decodes `data` (the whole file) into a new bitmap, eagerly: the data may go away afterwards.
// - JPEG: gray gives 8 bpp indexed with a gray palette; colour gives 24 bpp; CMYK and YCCK
//   are converted to 24 bpp (Adobe files store the inks inverted). The resolution is the JFIF
//   density; without one it stays the bitmap default.
// - TIFF (the first image): one bit a sample, CCITT G3/G4 among others, gives 1 bpp indexed
//   with the palette of its photometric interpretation (the rows as stored); anything else gives
//   32 bpp, premultiplied when the file has alpha. Resolution from the file.
// Data of another kind gives UnknownImageFormat, undecodable data GenericError, and a bitmap
// that cannot be made the status of its creation; `bitmap` is then null.
Status CreateBitmapFromMemory(const void* data, size_t size, std::unique_ptr<Bitmap>& bitmap);

}  // namespace vx::gdip

namespace vx::gdip {

// The same for the bytes of `stream` from its current position to its end (read at once, up to
// the bitmap byte limit; a longer stream gives OutOfMemory, a failing one Win32Error).
Status CreateBitmapFromStream(IStream* stream, std::unique_ptr<Bitmap>& bitmap);

}  // namespace vx::gdip
