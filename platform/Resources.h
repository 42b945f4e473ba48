// Resources built into the library, found by type and numeric id.
#pragma once

#include <string_view>

namespace vx::platform {

// The bytes of the resource; empty when there is none.
std::string_view FindResource(std::string_view Type, int Id);

}  // namespace vx::platform
