// Exceptions leaving the automation objects as automation errors.
#include "api/intfPdfDocument.h"
#include "core/CodePage.h"

namespace vx {

com::EOleException ExceptionToOleException(std::exception_ptr Error) {
  if (!Error) return com::EOleException("Exception cannot be null", VXL_E_UNEXPECTED);
  try {
    std::rethrow_exception(Error);
  } catch (const com::EOleException& e) {
    return e;
  } catch (const com::EOleSysError& e) {
    return com::EOleException(e.what(), e.ErrorCode(), {}, {}, e.HelpContext());
  } catch (const std::exception& e) {
    return com::EOleException(e.what(), VXL_E_FAIL);
  } catch (...) {
    return com::EOleException("Unknown error.", VXL_E_UNEXPECTED);
  }
}

namespace {

// The framework's converter: the automation error's code and details.
HRESULT ConvertForFramework(std::exception_ptr Error, com::TErrorDetails& Details) {
  const com::EOleException e = ExceptionToOleException(Error);
  Details.Description = AnsiToUtf16(e.what());
  Details.Source = e.Source();
  Details.HelpFile = e.HelpFile();
  Details.HelpContext = e.HelpContext();
  return e.ErrorCode();
}

struct TInstallConverter {
  TInstallConverter() { com::SetExceptionConverter(&ConvertForFramework); }
};

}  // namespace

void InstallOleExceptionConverter() {
  static TInstallConverter once;
}

}  // namespace vx
