// GUIDs as text and ProgIDs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <vexlarion/vxl_oleaut.h>

namespace vx::com {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::u16string GuidToString(const VxlGUID& Guid);
// The braced form, hex digits in either case.
std::optional<VxlGUID> ParseBracedGuid(std::u16string_view Text);
// A braced GUID, or a ProgID registered with a CLSID; CO_E_CLASSSTRING otherwise.
HRESULT CLSIDFromString(std::u16string_view Text, VxlGUID& Clsid);
HRESULT CLSIDFromProgID(std::u16string_view ProgId, VxlGUID& Clsid);

}  // namespace vx::com
