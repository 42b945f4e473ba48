#include "platform/com/GuidText.h"

#include "platform/com/Registry.h"

namespace vx::com {
namespace {

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads Digits hex digits at Pos.
bool ReadHex(std::u16string_view s, size_t pos, int digits, uint32_t& out) {
  out = 0;
  for (int i = 0; i < digits; ++i) {
    int v = HexValue(s[pos + i]);
    if (v < 0) return false;
    out = out << 4 | static_cast<uint32_t>(v);
  }
  return true;
}

}  // namespace

std::u16string GuidToString(const VxlGUID& g) {
  static const char16_t* kDigits = u"0123456789ABCDEF";
  std::u16string s = u"{";
  auto put = [&](uint32_t v, int digits) {
    for (int i = digits - 1; i >= 0; --i) s += kDigits[(v >> (4 * i)) & 0xF];
  };
  put(g.Data1, 8);
  s += u'-';
  put(g.Data2, 4);
  s += u'-';
  put(g.Data3, 4);
  s += u'-';
  put(g.Data4[0], 2);
  put(g.Data4[1], 2);
  s += u'-';
  for (int i = 2; i < 8; ++i) put(g.Data4[i], 2);
  s += u'}';
  return s;
}

std::optional<VxlGUID> ParseBracedGuid(std::u16string_view s) {
  if (s.size() != 38 || s[0] != u'{' || s[37] != u'}' || s[9] != u'-' || s[14] != u'-' || s[19] != u'-' ||
      s[24] != u'-')
    return std::nullopt;
  VxlGUID g{};
  uint32_t v;
  if (!ReadHex(s, 1, 8, v)) return std::nullopt;
  g.Data1 = v;
  if (!ReadHex(s, 10, 4, v)) return std::nullopt;
  g.Data2 = static_cast<uint16_t>(v);
  if (!ReadHex(s, 15, 4, v)) return std::nullopt;
  g.Data3 = static_cast<uint16_t>(v);
  static constexpr size_t kBytes[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(s, kBytes[i], 2, v)) return std::nullopt;
    g.Data4[i] = static_cast<uint8_t>(v);
  }
  return g;
}

HRESULT CLSIDFromProgID(std::u16string_view ProgId, VxlGUID& Clsid) {
  if (ProgId.empty() || ProgId.find(u'\\') != std::u16string_view::npos) return VXL_CO_E_CLASSSTRING;
  std::optional<std::u16string> text = RegQueryValue(std::u16string(ProgId) + u"\\CLSID");
  if (!text) return VXL_CO_E_CLASSSTRING;
  std::optional<VxlGUID> g = ParseBracedGuid(*text);
  if (!g) return VXL_CO_E_CLASSSTRING;
  Clsid = *g;
  return VXL_S_OK;
}

HRESULT CLSIDFromString(std::u16string_view Text, VxlGUID& Clsid) {
  if (!Text.empty() && Text[0] == u'{') {
    std::optional<VxlGUID> g = ParseBracedGuid(Text);
    if (!g) return VXL_CO_E_CLASSSTRING;
    Clsid = *g;
    return VXL_S_OK;
  }
  return CLSIDFromProgID(Text, Clsid);
}

}  // namespace vx::com

using namespace vx::com;

extern "C" VXL_API HRESULT VXL_CALL VxlCLSIDFromString(const OLECHAR* text, VxlGUID* clsid) {
  if (!text || !clsid) return VXL_E_INVALIDARG;
  try {
    return CLSIDFromString(text, *clsid);
  } catch (...) {
    return VXL_E_OUTOFMEMORY;
  }
}

extern "C" VXL_API HRESULT VXL_CALL VxlCLSIDFromProgID(const OLECHAR* progId, VxlGUID* clsid) {
  if (!progId || !clsid) return VXL_E_INVALIDARG;
  try {
    return CLSIDFromProgID(progId, *clsid);
  } catch (...) {
    return VXL_E_OUTOFMEMORY;
  }
}

extern "C" VXL_API int VXL_CALL VxlStringFromGUID2(const VxlGUID& guid, OLECHAR* text, int size) {
  try {
    const std::u16string s = GuidToString(guid);
    if (!text || size <= static_cast<int>(s.size())) return 0;
    s.copy(text, s.size());
    text[s.size()] = 0;
    return static_cast<int>(s.size()) + 1;
  } catch (...) {
    return 0;
  }
}
