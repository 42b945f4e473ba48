// Types of the document services: the optional-content groups.
#pragma once

#include <cstdint>

#include "core/uGlobals.h"

namespace vx {

// One optional-content group of the catalogue's /OCProperties.
struct TOCG {
  AnsiString UniqueRef;  // the group's reference as written in /OCGs, such as "12 0 R"
  AnsiString Name;       // the /Name bytes as they are
  bool ViewStateON = true;
  bool PrinterStateON = true;
  bool ExportStateON = true;
  float ZoomMin = -1.0f;
  float ZoomMax = -1.0f;
};

}  // namespace vx
