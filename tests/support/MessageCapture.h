// Captures the error reporter's messages through the host hook for the life of the object.
#pragma once

#include <string>
#include <vector>

#include <vexlarion/vxl_platform.h>

namespace vxtest {

class MessageCapture {
 public:
  MessageCapture();
  ~MessageCapture();
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  const std::vector<std::u16string>& Texts() const { return texts_; }
  const std::vector<std::u16string>& Captions() const { return captions_; }
  // UTF-8 copies, for readable assertions.
  std::vector<std::string> Utf8() const;
  bool Contains(const std::string& utf8Fragment) const;
  void Clear() { texts_.clear(); captions_.clear(); }

 private:
  static void Hook(const char16_t* caption, const char16_t* text, void* user);
  std::vector<std::u16string> texts_;
  std::vector<std::u16string> captions_;
};

}  // namespace vxtest
