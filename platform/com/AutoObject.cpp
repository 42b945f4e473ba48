#include "platform/com/AutoObject.h"

#include <atomic>

namespace vx::com {
namespace {

std::atomic<TExceptionConverter> g_converter{nullptr};

}  // namespace

void SetExceptionConverter(TExceptionConverter Converter) { g_converter.store(Converter); }

HRESULT ReportMemberError(std::exception_ptr Error, const std::u16string& ProgId, const VxlGUID& Interface) {
  try {
    TErrorDetails d;
    HRESULT code = VXL_E_UNEXPECTED;
    if (TExceptionConverter c = g_converter.load())
      code = c(Error, d);
    else
      d.Description = u"Unknown error.";
    d.Interface = Interface;
    if (d.Source.empty()) d.Source = ProgId;
    SetThreadError(d);
    return code < 0 ? code : VXL_E_UNEXPECTED;
  } catch (...) {
    return VXL_E_UNEXPECTED;
  }
}

}  // namespace vx::com
