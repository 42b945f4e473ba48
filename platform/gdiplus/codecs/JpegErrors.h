// libjpeg error handling that returns to the caller instead of ending the process.
#pragma once

#include <cstddef>
#include <cstdio>

#include <csetjmp>
#include <jpeglib.h>

#include "platform/SharedLibrary.h"

namespace vx::gdip::codecs {

#define VX_JPEG_FUNCTIONS(X)                                                                    \
  X(jpeg_CreateCompress) X(jpeg_CreateDecompress) X(jpeg_abort_decompress) X(jpeg_destroy_compress) \
  X(jpeg_destroy_decompress) X(jpeg_finish_compress) X(jpeg_mem_src) X(jpeg_read_header)          \
  X(jpeg_read_scanlines) X(jpeg_set_defaults) X(jpeg_set_quality) X(jpeg_start_compress)          \
  X(jpeg_start_decompress) X(jpeg_std_error) X(jpeg_write_scanlines)

struct TJpegFunctions {
  VX_JPEG_FUNCTIONS(VX_FUNCTION_MEMBER)
};
// libjpeg, opened on first use; nullptr when it cannot be.
const TJpegFunctions* JpegFunctions();
// libjpeg once a coder has found it (InstallJpegErrors needs it).
inline const TJpegFunctions& JpegLib() { return *JpegFunctions(); }
// The message of a coder that found no libjpeg.
inline constexpr const char kJpegUnavailable[] = "cannot load " VX_JPEG_SONAME;

// The error manager of one libjpeg object. A fatal error stores its text and jumps back to
// `jump`, which the caller arms with setjmp in a frame holding no C++ objects.
struct JpegErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  int warnings;
};

// Installs the manager on `info->err` (call before creating the coder; needs JpegFunctions()).
jpeg_error_mgr* InstallJpegErrors(JpegErrorManager& mgr);

// Stops a decompression whose progressive data has more scans than any sane file needs.
void InstallJpegScanLimit(jpeg_decompress_struct& info, jpeg_progress_mgr& progress);

// libjpeg's memory budget for one image.
inline constexpr long kJpegMaxMemory = 1L << 30;

}  // namespace vx::gdip::codecs
