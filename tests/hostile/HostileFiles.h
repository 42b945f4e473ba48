// Generated hostile documents: decompression bombs of every filter, deep nesting, huge declared
// sizes and encryption dictionaries that cannot be used. Each is small on disk.
#pragma once

#include <string>
#include <vector>

namespace vxtest {

struct HostileFile {
  std::string name;
  std::string pdf;
};

std::vector<HostileFile> HostileFiles();

}  // namespace vxtest
