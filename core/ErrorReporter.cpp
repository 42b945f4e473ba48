#include "core/uGlobals.h"

#include "core/CodePage.h"
#include "platform/MessageBox.h"

namespace vx {

std::atomic<int32_t> SilentMode{1};

void ShowError(const std::u16string& msg) {
  try {
    platform::ShowMessageBox(u"vexlarion error", msg, SilentMode.load(std::memory_order_relaxed) != 0);
  } catch (...) {
  }
}

bool ErrorShown() { return platform::MessageWillShow(SilentMode.load(std::memory_order_relaxed) != 0); }

void ShowError(std::string_view msg) {
  try {
    ShowError(AnsiToUtf16(msg));
  } catch (...) {
  }
}

}  // namespace vx
