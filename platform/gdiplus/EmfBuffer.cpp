#include "platform/gdiplus/EmfBuffer.h"

namespace vx::gdip {

VX_FUNCTION_TABLE_LOADER(UemfFunctions, TUemfFunctions, VX_UEMF_FUNCTIONS, VX_UEMF_SONAME)

}  // namespace vx::gdip
