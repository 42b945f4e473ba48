#include "platform/com/Bstr.h"

#include <cstdlib>
#include <cstring>

namespace vx::com {

BSTR AllocBstr(std::u16string_view Text) {
  if (Text.size() > kMaxBstrLength) return nullptr;
  const size_t bytes = Text.size() * sizeof(char16_t);
  auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(char16_t)));
  if (!block) return nullptr;
  const uint32_t prefix = static_cast<uint32_t>(bytes);
  std::memcpy(block, &prefix, sizeof prefix);
  auto* text = reinterpret_cast<char16_t*>(block + sizeof(uint32_t));
  if (bytes) std::memcpy(text, Text.data(), bytes);
  text[Text.size()] = 0;
  return text;
}

void FreeBstr(BSTR Text) {
  if (Text) std::free(reinterpret_cast<char*>(Text) - sizeof(uint32_t));
}

std::u16string_view BstrView(BSTR Text) {
  if (!Text) return {};
  uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<const char*>(Text) - sizeof(uint32_t), sizeof bytes);
  return std::u16string_view(Text, bytes / sizeof(char16_t));
}

}  // namespace vx::com

using namespace vx::com;

extern "C" VXL_API BSTR VXL_CALL VxlSysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  return AllocBstr(std::u16string_view(text));
}

extern "C" VXL_API BSTR VXL_CALL VxlSysAllocStringLen(const OLECHAR* text, UINT length) {
  if (length > kMaxBstrLength) return nullptr;
  if (text) return AllocBstr(std::u16string_view(text, length));
  try {
    return AllocBstr(std::u16string(length, u'\0'));
  } catch (...) {
    return nullptr;
  }
}

extern "C" VXL_API void VXL_CALL VxlSysFreeString(BSTR text) { FreeBstr(text); }

extern "C" VXL_API UINT VXL_CALL VxlSysStringLen(BSTR text) { return static_cast<UINT>(BstrView(text).size()); }
