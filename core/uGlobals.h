// Process-wide services and the shared types of the library.
#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vx {

// PDF data: bytes, one byte a character. Text that leaves the library: UTF-16.
using AnsiString = std::string;

enum class TLumarexStatus : uint16_t {
  lxOK = 0,
  lxGenericError = 1,
  lxInvalidParameter = 2,
  lxOutOfMemory = 3,
  lxAborted = 4,
  lxFileNotFound = 5,
  lxUnknownError = 6,
  lxCantLoadPageDict = 7,
};

// Non-zero suppresses the message box of the error reporter. 1 from load.
extern std::atomic<int32_t> SilentMode;

// The error reporter: shows Msg captioned "vexlarion error" unless silent mode is on.
// Never throws. The byte-string form reads Msg in the ANSI code page (Windows-1252).
void ShowError(const std::u16string& msg);
void ShowError(std::string_view msg);

// Base of the library's exceptions. The message is kept as bytes (ANSI code page).
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& msg) : std::runtime_error(msg) {}
};

}  // namespace vx
