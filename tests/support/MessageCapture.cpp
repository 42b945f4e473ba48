#include "support/MessageCapture.h"

namespace vxtest {

MessageCapture::MessageCapture() { VxlSetMessageHook(&MessageCapture::Hook, this, 1); }
MessageCapture::~MessageCapture() { VxlSetMessageHook(nullptr, nullptr, 0); }

void MessageCapture::Hook(const char16_t* caption, const char16_t* text, void* user) {
  auto* self = static_cast<MessageCapture*>(user);
  self->captions_.emplace_back(caption ? caption : u"");
  self->texts_.emplace_back(text ? text : u"");
}

std::vector<std::string> MessageCapture::Utf8() const {
  std::vector<std::string> out;
  for (const auto& t : texts_) {
    std::string s;
    for (char16_t c : t) {
      if (c < 0x80) s += static_cast<char>(c);
      else if (c < 0x800) { s += static_cast<char>(0xC0 | (c >> 6)); s += static_cast<char>(0x80 | (c & 0x3F)); }
      else { s += static_cast<char>(0xE0 | (c >> 12)); s += static_cast<char>(0x80 | ((c >> 6) & 0x3F)); s += static_cast<char>(0x80 | (c & 0x3F)); }
    }
    out.push_back(std::move(s));
  }
  return out;
}

bool MessageCapture::Contains(const std::string& fragment) const {
  for (const auto& s : Utf8())
    if (s.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace vxtest
