#include "platform/gdiplus/CairoLibrary.h"

namespace vx::gdip {

VX_FUNCTION_TABLE_LOADER(CairoFunctions, TCairoFunctions, VX_CAIRO_FUNCTIONS, VX_CAIRO_SONAME)

CairoUnavailable::CairoUnavailable() : std::runtime_error("cannot load " VX_CAIRO_SONAME) {}

const TCairoFunctions& Cairo() {
  const TCairoFunctions* table = CairoFunctions();
  if (!table) throw CairoUnavailable();
  return *table;
}

}  // namespace vx::gdip
