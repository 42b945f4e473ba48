// Renders the first pages of a document given as bytes, through the flat exports, at a size
// that keeps each run short.
#include <cstddef>
#include <cstdint>

#include <vexlarion/vexlarion.h>
#include <vexlarion/vxl_bitmap.h>
#include <vexlarion/vxl_com.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    VEXLARION_SetSilentMode(1);
    return VEXLARION_StartupGdip() == 1;
  }();
  if (!started) return 0;
  IStream* stream = nullptr;
  if (VxlCreateStreamOnMemory(data, size, &stream) != VXL_S_OK) return 0;
  VXL_HANDLE h = VEXLARION_LoadFromStream2(stream);
  VxlStreamRelease(stream);
  if (!h) return 0;
  if (VEXLARION_HasEncryption2(h)) VEXLARION_SetPasswordW2(h, u"");
  int32_t pages = VEXLARION_PageCount2(h);
  for (int32_t p = 1; p <= pages && p <= 3; ++p) {
    if (!VEXLARION_SelectPage2(h, p)) continue;
    GpBitmap* bitmap = nullptr;
    VEXLARION_Rasterize2(h, 18.0, 0, &bitmap, 160, 160, static_cast<int32_t>(size % 4) * 90, 1);
    if (bitmap) VxlDisposeImage(bitmap);
  }
  VEXLARION_Close(h);
  return 0;
}
