#include "core/uCompression.h"

#include <algorithm>

namespace vx {

AnsiString DecodeRunLength(std::string_view Data) {
  AnsiString out;
  out.reserve(std::min<size_t>(Data.size() * 2, size_t(1) << 24));
  const size_t n = Data.size();
  size_t i = 0;
  while (i < n) {
    const unsigned len = static_cast<unsigned char>(Data[i++]);
    if (len < 128) {
      const size_t count = std::min<size_t>(len + 1, n - i);  // a literal run cut by the end
      out.append(Data.substr(i, count));
      i += count;
    } else if (len == 128) {
      break;  // end of data
    } else if (i < n) {
      out.append(257 - len, Data[i++]);
    }
  }
  return out;
}

}  // namespace vx
