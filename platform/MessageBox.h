// The error box: Windows shows a modal box; here a host hook or one line on stderr.
#pragma once

#include <string>

namespace vx::platform {

// Shows (or hands to the host hook) one message. `silent` is the caller's silent mode:
// a hook registered with `always` sees the message anyway, the default writer does not.
void ShowMessageBox(const std::u16string& caption, const std::u16string& text, bool silent);
// Whether ShowMessageBox with this silent mode would hand a message to anyone.
bool MessageWillShow(bool silent);

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const std::u16string& s);

}  // namespace vx::platform
