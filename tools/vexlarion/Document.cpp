#include "Document.h"

#include <sys/stat.h>
#include <vexlarion/vxl_platform.h>

#include <cstdio>
#include <string_view>

#include "Text.h"

namespace tool {
namespace {

// The library's report of a failed load (it reports other things too, such as a repair).
std::u16string& LoadError() {
  static std::u16string message;
  return message;
}

void KeepLoadError(const char16_t*, const char16_t* text, void*) {
  const std::u16string_view t = text ? text : u"";
  if (t.starts_with(u"PDF LoadFromFile error: ") || t.starts_with(u"PDF parsing error code Load:") ||
      t.starts_with(u"Encrypted document not supported: "))
    LoadError() = t;
}

// Why a file that the library refused did not load.
std::string LoadFailureReason(const std::string& path) {
  if (!LoadError().empty()) return OneLine(Utf16ToUtf8(LoadError()));
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return "no such file";
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  return "not a PDF file that can be read";
}

}  // namespace

void ReportFailure(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "vexlarion: %s: %s\n", path.c_str(), reason.c_str());
}

Document::~Document() {
  if (handle_) VEXLARION_Close(handle_);
}

int Document::Open(const CommandLine& args) {
  path_ = args.positional.at(0);
  std::u16string name;
  if (!Utf8ToUtf16(path_, name)) {
    ReportFailure(path_, "the file name is not valid UTF-8");
    return kExitNotLoaded;
  }
  VxlSetMessageHook(&KeepLoadError, nullptr, 1);
  LoadError().clear();
  handle_ = VEXLARION_LoadFromFileW2(name.c_str());
  if (!handle_) {
    ReportFailure(path_, LoadFailureReason(path_));
    return kExitNotLoaded;
  }
  if (!VEXLARION_HasEncryption2(handle_)) return kExitOk;

  const std::string* given = args.Value(kPasswordOption.name);
  std::u16string password;
  const bool converted = !given || Utf8ToUtf16(*given, password);
  const bool accepted = converted && VEXLARION_SetPasswordW2(handle_, password.c_str()) != 0;
  Wipe(password);
  if (!converted) {
    ReportFailure(path_, "the password is not valid UTF-8");
    return kExitPassword;
  }
  if (accepted) return kExitOk;
  ReportFailure(path_, given ? "the password is wrong, or the encryption is not supported"
                             : "the file is encrypted: a password is needed (--password)");
  return kExitPassword;
}

std::string Document::Description(int index) const {
  return Utf16ToUtf8(VEXLARION_GetDescriptionW2(handle_, index));
}

}  // namespace tool
