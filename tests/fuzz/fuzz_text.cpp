// Extracts the text of the first pages of a document given as bytes through the text exports:
// the page text in its three formats, area text and a search.
#include <cstddef>
#include <cstdint>

#include <vexlarion/vexlarion.h>
#include <vexlarion/vxl_com.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silent = [] {
    VEXLARION_SetSilentMode(1);
    return true;
  }();
  (void)silent;
  IStream* stream = nullptr;
  if (VxlCreateStreamOnMemory(data, size, &stream) != VXL_S_OK) return 0;
  VXL_HANDLE h = VEXLARION_LoadFromStream2(stream);
  VxlStreamRelease(stream);
  if (!h) return 0;
  if (VEXLARION_HasEncryption2(h)) VEXLARION_SetPasswordW2(h, u"");
  const int32_t pages = VEXLARION_PageCount2(h);
  for (int32_t p = 1; p <= pages && p <= 3; ++p) {
    if (!VEXLARION_SelectPage2(h, p)) continue;
    VEXLARION_SetExtraTextExtractionEx2(h, static_cast<int32_t>((size + p) % 3));
    VEXLARION_GetTextW2(h);
    VEXLARION_GetTextAreaW(h, 0, 0, 300, 300);
    float l = 0, t = 0, w = 0, ht = 0;
    int32_t index = 0;
    for (int i = 0; i < 4 && VEXLARION_FindTextW(h, u"e \"a b\"", 0, &l, &t, &w, &ht, 1, &index); ++i) {
    }
    index = 0;
    VEXLARION_FindTextW(h, u"the", 0, &l, &t, &w, &ht, 2, &index);
  }
  VEXLARION_Close(h);
  return 0;
}
