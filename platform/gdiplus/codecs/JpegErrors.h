// libjpeg error handling that returns to the caller instead of ending the process.
#pragma once

#include <cstddef>
#include <cstdio>

#include <csetjmp>
#include <jpeglib.h>

namespace vx::gdip::codecs {

// The error manager of one libjpeg object. A fatal error stores its text and jumps back to
// `jump`, which the caller arms with setjmp in a frame holding no C++ objects.
struct JpegErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  int warnings;
};

// Installs the manager on `info->err` (call before jpeg_create_*).
jpeg_error_mgr* InstallJpegErrors(JpegErrorManager& mgr);

// Stops a decompression whose progressive data has more scans than any sane file needs.
void InstallJpegScanLimit(jpeg_decompress_struct& info, jpeg_progress_mgr& progress);

// libjpeg's memory budget for one image.
inline constexpr long kJpegMaxMemory = 1L << 30;

}  // namespace vx::gdip::codecs
