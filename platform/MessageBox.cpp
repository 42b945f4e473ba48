#include "platform/MessageBox.h"

#include <cstdio>
#include <mutex>

#include <vexlarion/vxl_platform.h>

namespace vx::platform {
namespace {

struct HookState {
  std::mutex mu;
  VxlMessageHook hook = nullptr;
  void* user = nullptr;
  bool always = false;
};

HookState& State() {
  static HookState s;
  return s;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string Utf16ToUtf8(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

bool MessageWillShow(bool silent) {
  HookState& st = State();
  std::lock_guard<std::mutex> g(st.mu);
  return st.hook ? st.always || !silent : !silent;
}

void ShowMessageBox(const std::u16string& caption, const std::u16string& text, bool silent) {
  VxlMessageHook hook;
  void* user;
  bool always;
  {
    HookState& st = State();
    std::lock_guard<std::mutex> g(st.mu);
    hook = st.hook;
    user = st.user;
    always = st.always;
  }
  if (hook) {
    if (always || !silent) hook(caption.c_str(), text.c_str(), user);
    return;
  }
  if (silent) return;
  std::string line = Utf16ToUtf8(caption) + ": " + Utf16ToUtf8(text);
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace vx::platform

extern "C" VXL_API void VXL_CALL VxlSetMessageHook(VxlMessageHook hook, void* user, int always) {
  auto& st = vx::platform::State();
  std::lock_guard<std::mutex> g(st.mu);
  st.hook = hook;
  st.user = hook ? user : nullptr;
  st.always = hook && always != 0;
}
