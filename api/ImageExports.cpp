// The images of the selected page, from the page's image list. A failed extraction pass
// answers no images; the next call runs it again.
#include "api/ExportGuard.h"
#include "core/uPDFParser.h"
#include "core/uPages.h"

using namespace vx;

namespace {

// The selected page's image count after its extraction pass; 0 without a page tree.
int32_t ExtractedImageCount(TQORVA& q) {
  q.EnsurePageSelected();
  TPages* pages = q.Pages();
  return pages ? pages->GetImageCount() : 0;
}

}  // namespace

extern "C" VXL_API int32_t VXL_CALL VEXLARION_GetImageCount(VXL_HANDLE h) {
  return WithHandle(h, int32_t{0}, [](TQORVA& q) { return ExtractedImageCount(q); });
}

extern "C" VXL_API GpBitmap* VXL_CALL VEXLARION_GetImage(VXL_HANDLE h, int32_t Index) {
  return WithHandle(h, static_cast<GpBitmap*>(nullptr), [Index](TQORVA& q) -> GpBitmap* {
    if (Index < 0 || Index >= ExtractedImageCount(q)) return nullptr;
    return static_cast<GpBitmap*>(q.Pages()->GetImage(Index));
  });
}

extern "C" VXL_API void VXL_CALL VEXLARION_GetImageResolution(VXL_HANDLE h, int32_t Index, float* ResX,
                                                              float* ResY) {
  if (!ResX || !ResY) return;
  WithHandle(h, [=](TQORVA& q) {
    if (Index < 0 || Index >= ExtractedImageCount(q)) return;
    float x = *ResX, y = *ResY;
    q.Pages()->GetImageResolution(Index, x, y);
    *ResX = x;
    *ResY = y;
  });
}
