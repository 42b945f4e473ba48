// The base of the library's exceptions.
#pragma once

#include <stdexcept>
#include <string>

namespace vx {

// The message is kept as bytes (ANSI code page).
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& msg) : std::runtime_error(msg) {}
};

}  // namespace vx
