// Calls into a host's COM object: the object may be a C struct with a plain function table,
// which has no C++ type information for UBSan's vptr check to find.
#pragma once

#define VX_FOREIGN_COM_CALL __attribute__((no_sanitize("vptr")))
