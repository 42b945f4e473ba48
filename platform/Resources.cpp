#include "platform/Resources.h"

#include <cstddef>

#include <vexlarion/vxl_oleaut.h>

// The type library, compiled at build time (or the committed copy).
extern const unsigned char vxTypeLibrary[];
extern const size_t vxTypeLibrarySize;

namespace vx::platform {

std::string_view FindResource(std::string_view Type, int Id) {
  if (Type == "TYPELIB" && Id == 1)
    return std::string_view(reinterpret_cast<const char*>(vxTypeLibrary), vxTypeLibrarySize);
  return {};
}

}  // namespace vx::platform

extern "C" VXL_API const void* VXL_CALL VxlFindResource(const char* type, int id, size_t* size) {
  if (size) *size = 0;
  if (!type) return nullptr;
  const std::string_view r = vx::platform::FindResource(type, id);
  if (r.empty()) return nullptr;
  if (size) *size = r.size();
  return r.data();
}
