// Recognising an indirect object's header "N G obj".
#include <limits>

#include "core/uPDFParser.h"

namespace vx {

namespace {

// A run of digits that fits a non-negative 32-bit integer. With Saturate, a longer value (of
// at most 20 digits) gives 2^31 - 1, as a reference with that number does.
bool TryInteger(std::string_view s, int32_t& value, bool saturate = false) {
  if (s.empty() || (saturate && s.size() > 20)) return false;
  int64_t v = 0;
  for (char c : s) {
    if (!IsDigit(static_cast<unsigned char>(c))) return false;
    if (v <= std::numeric_limits<int32_t>::max()) v = v * 10 + (c - '0');
  }
  if (v > std::numeric_limits<int32_t>::max()) {
    if (!saturate) return false;
    v = std::numeric_limits<int32_t>::max();
  }
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace

int32_t ParseObjectHeader(std::string_view Text, int32_t& ObjNum, int32_t& GenNum) {
  if (Text.empty() || Text.front() == '%') return 0;
  if (Text.find("obj") == std::string_view::npos) return 0;  // cheap reject for scanned lines
  AnsiString rest(Text);
  AnsiString number;
  int32_t num = 0, gen = 0;
  ExtractLeadingNumber(rest, number);
  if (!TryInteger(number, num)) return 0;
  ExtractLeadingNumber(rest, number);
  if (!TryInteger(number, gen, true)) return 0;
  AnsiString token;
  ExtractFirstToken(rest, token);
  if (token != "obj") return 0;
  ObjNum = num;
  GenNum = gen;
  return static_cast<int32_t>(Text.size() - rest.size());
}

}  // namespace vx
