// The host-facing device-context functions of vxl_bitmap.h. No exception leaves them.
#include <vexlarion/vxl_bitmap.h>

#include <new>

#include "platform/gdiplus/DeviceContext.h"

using namespace vx::gdip;

extern "C" {

VXL_API int32_t VXL_CALL VxlCreateDCForBuffer(void* pixels, int32_t width, int32_t height, int32_t stride,
                                              VXL_HDC* dc) {
  if (dc == nullptr) return InvalidParameter;
  *dc = nullptr;
  try {
    HDC made = CreateDCForBuffer(pixels, width, height, stride);
    if (made == nullptr) return InvalidParameter;
    *dc = reinterpret_cast<VXL_HDC>(made);
    return Ok;
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  } catch (...) {
    return GenericError;
  }
}

VXL_API int32_t VXL_CALL VxlDeleteDC(VXL_HDC dc) {
  try {
    HDC d = reinterpret_cast<HDC>(dc);
    // Only DCs over host memory are the host's to free; the screen's is released, not deleted.
    if (!IsLiveDC(d) || d->kind != DCKind::Buffer) return InvalidParameter;
    return DeleteDC(d) ? Ok : InvalidParameter;
  } catch (...) {
    return GenericError;
  }
}

}  // extern "C"
