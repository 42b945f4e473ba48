#include "platform/gdiplus/Image.h"

namespace vx::gdip {

Status Image::GetPalette(ColorPalette* palette, int32_t size) const {
  if (palette == nullptr || size < PaletteByteSize(0)) return Report(InvalidParameter);
  palette->Flags = 0;
  palette->Count = 0;
  return Ok;
}

Status Image::SetPalette(const ColorPalette*) { return Report(NotImplemented); }

}  // namespace vx::gdip
