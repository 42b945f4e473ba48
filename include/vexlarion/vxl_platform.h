/* Host-facing helpers of the platform layer. */
#ifndef VEXLARION_VXL_PLATFORM_H
#define VEXLARION_VXL_PLATFORM_H

#include <vexlarion/vxl_export.h>

#ifndef __cplusplus
#include <uchar.h> /* char16_t */
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Receives every message of the error reporter: the caption and the text, NUL-terminated UTF-16.
   It is called whatever the silent mode when `always` was non-zero at registration; otherwise
   only when silent mode is off. NULL restores the default (one line on stderr). */
typedef void (*VxlMessageHook)(const char16_t* caption, const char16_t* text, void* user);

VXL_API void VXL_CALL VxlSetMessageHook(VxlMessageHook hook, void* user, int always);

#ifdef __cplusplus
}
#endif

#endif
