// Pixel-format conversions that replace a bitmap by a new one (the old one is freed).
#pragma once

#include <memory>

#include "platform/gdiplus/Bitmap.h"

namespace vx {

// A new 24 bpp RGB bitmap of the same size, holding the old pixels as the bitmap layer converts
// them. A null bitmap is left alone; one that cannot be read leaves the new one as created.
void ConvertTo24Bpp(std::unique_ptr<gdip::Bitmap>& Bitmap);

// A new 8 bpp indexed bitmap of the same size (default palette) whose index bytes are the blue
// byte of each old pixel read as 24 bpp RGB. If the old bitmap cannot be read, the new one
// stays as created.
void Convert24BppTo8Bpp(std::unique_ptr<gdip::Bitmap>& Bitmap);

}  // namespace vx
