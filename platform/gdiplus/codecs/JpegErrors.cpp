#include "platform/gdiplus/codecs/JpegErrors.h"

#include <cstring>

namespace vx::gdip::codecs {
namespace {

constexpr int kMaxScans = 1000;

void OnErrorExit(j_common_ptr info) {
  auto* mgr = reinterpret_cast<JpegErrorManager*>(info->err);
  (*info->err->format_message)(info, mgr->message);
  std::longjmp(mgr->jump, 1);
}

// Warnings (corrupt data, premature end) are counted, never printed.
void OnEmitMessage(j_common_ptr info, int level) {
  if (level < 0) ++reinterpret_cast<JpegErrorManager*>(info->err)->warnings;
}

void OnOutputMessage(j_common_ptr) {}

void OnProgress(j_common_ptr info) {
  if (!info->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(info);
  if (d->input_scan_number > kMaxScans) {
    auto* mgr = reinterpret_cast<JpegErrorManager*>(info->err);
    std::snprintf(mgr->message, sizeof mgr->message, "too many scans in progressive JPEG");
    std::longjmp(mgr->jump, 1);
  }
}

}  // namespace

VX_FUNCTION_TABLE_LOADER(JpegFunctions, TJpegFunctions, VX_JPEG_FUNCTIONS, VX_JPEG_SONAME)

jpeg_error_mgr* InstallJpegErrors(JpegErrorManager& mgr) {
  std::memset(&mgr, 0, sizeof mgr);
  jpeg_error_mgr* err = JpegLib().jpeg_std_error(&mgr.pub);
  err->error_exit = OnErrorExit;
  err->emit_message = OnEmitMessage;
  err->output_message = OnOutputMessage;
  return err;
}

void InstallJpegScanLimit(jpeg_decompress_struct& info, jpeg_progress_mgr& progress) {
  std::memset(&progress, 0, sizeof progress);
  progress.progress_monitor = OnProgress;
  info.progress = &progress;
}

}  // namespace vx::gdip::codecs
