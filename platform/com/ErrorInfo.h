// The calling thread's error information (IErrorInfo), as automation objects leave it.
#pragma once

#include <string>

#include <vexlarion/vxl_oleaut.h>

namespace vx::com {

struct TErrorDetails {
  VxlGUID Interface{};
  std::u16string Source;
  std::u16string Description;
  std::u16string HelpFile;
  DWORD HelpContext = 0;
};

// Replaces the thread's error information with a new object holding Details.
void SetThreadError(const TErrorDetails& Details);
// Drops the thread's error information.
void ClearThreadError();
// A copy of the thread's current error details, left in place; false when there are none.
bool PeekThreadError(TErrorDetails& Details);

}  // namespace vx::com
