/* Visibility of the library's exported functions. */
#ifndef VEXLARION_VXL_EXPORT_H
#define VEXLARION_VXL_EXPORT_H

#if defined(_WIN32) && defined(__i386__)
#define VXL_CALL __stdcall
#else
#define VXL_CALL
#endif

#if defined(__GNUC__)
#define VXL_API __attribute__((visibility("default")))
#else
#define VXL_API
#endif

#ifdef __cplusplus
#define VXL_EXTERN_C extern "C"
#else
#define VXL_EXTERN_C
#endif

#endif
