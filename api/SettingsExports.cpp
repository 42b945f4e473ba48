// The version, the silent mode and the per-handle options.
#include "api/ExportGuard.h"

using namespace vx;

extern "C" VXL_API double VXL_CALL VEXLARION_GetVersion(void) { return kLibraryVersion; }

extern "C" VXL_API int32_t VXL_CALL VEXLARION_SetSilentMode(int32_t Mode) {
  SilentMode.store(Mode, std::memory_order_relaxed);
  return 1;
}

extern "C" VXL_API void VXL_CALL VEXLARION_SetRenderingMode2(VXL_HANDLE h, int32_t Mode) {
  if (Mode < 0 || Mode > 2) return;
  WithHandle(h, [Mode](TQORVA& q) { q.FRenderingMode = static_cast<TRasterizerDestDev>(Mode); });
}

extern "C" VXL_API void VXL_CALL VEXLARION_SetOffsetX2(VXL_HANDLE h, int32_t Value) {
  WithHandle(h, [Value](TQORVA& q) { q.FOffsetX = Value; });
}

extern "C" VXL_API void VXL_CALL VEXLARION_SetOffsetY2(VXL_HANDLE h, int32_t Value) {
  WithHandle(h, [Value](TQORVA& q) { q.FOffsetY = Value; });
}

extern "C" VXL_API void VXL_CALL VEXLARION_SetFieldDelimiterW2(VXL_HANDLE h, const char16_t* Delimiter) {
  if (!Delimiter) return;
  WithHandle(h, [Delimiter](TQORVA& q) { q.AssignFieldDelimiter(Delimiter); });
}

extern "C" VXL_API void VXL_CALL VEXLARION_SetExtraTextExtractionEx2(VXL_HANDLE h, int32_t Option) {
  if (Option < 0 || Option > 2) return;
  WithHandle(h, [Option](TQORVA& q) { q.FTextExtractOption = static_cast<TTextExtractionOption>(Option); });
}
