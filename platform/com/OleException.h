// Automation errors: the exception that carries an HRESULT and the error details out of an
// automation object's member.
#pragma once

#include <string>

#include <vexlarion/vxl_oleaut.h>

#include "platform/Exception.h"

namespace vx::com {

// An automation error (EOleException): message (bytes in the ANSI code page), code, source,
// help file and help context.
class EOleException : public Exception {
 public:
  EOleException(const std::string& Message, HRESULT Code, std::u16string Source = {},
                std::u16string HelpFile = {}, DWORD HelpContext = 0)
      : Exception(Message), FErrorCode(Code), FSource(std::move(Source)), FHelpFile(std::move(HelpFile)),
        FHelpContext(HelpContext) {}
  HRESULT ErrorCode() const { return FErrorCode; }
  const std::u16string& Source() const { return FSource; }
  const std::u16string& HelpFile() const { return FHelpFile; }
  DWORD HelpContext() const { return FHelpContext; }

 private:
  HRESULT FErrorCode;
  std::u16string FSource;
  std::u16string FHelpFile;
  DWORD FHelpContext;
};

// An OLE system error (EOleSysError): a failed HRESULT from a COM call.
class EOleSysError : public Exception {
 public:
  EOleSysError(const std::string& Message, HRESULT Code, DWORD HelpContext = 0)
      : Exception(Message), FErrorCode(Code), FHelpContext(HelpContext) {}
  HRESULT ErrorCode() const { return FErrorCode; }
  DWORD HelpContext() const { return FHelpContext; }

 private:
  HRESULT FErrorCode;
  DWORD FHelpContext;
};

// Raises an automation error with Message and Code.
[[noreturn]] inline void OleError(const std::string& Message, HRESULT Code) { throw EOleException(Message, Code); }

}  // namespace vx::com
