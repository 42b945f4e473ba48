// Opening a document for a command: the file, its password, and the reasons for failure.
#pragma once

#include <vexlarion/vexlarion.h>

#include <string>

#include "Command.h"

namespace tool {

class Document {
 public:
  Document() = default;
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  VXL_HANDLE handle() const { return handle_; }
  const std::string& path() const { return path_; }

  // Loads the command line's FILE and unlocks it with --password (or the empty password). On
  // failure the reason is on stderr and the result is the exit status; kExitOk otherwise. After
  // kExitPassword the document is loaded, but it has no pages and no information yet.
  int Open(const CommandLine& args);

  // Description entry Index as UTF-8.
  std::string Description(int index) const;

 private:
  VXL_HANDLE handle_ = nullptr;
  std::string path_;
};

// Prints "vexlarion: PATH: reason" on stderr.
void ReportFailure(const std::string& path, const std::string& reason);

}  // namespace tool
