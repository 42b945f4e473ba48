#include <algorithm>

#include "core/uCompression.h"

namespace vx {

AnsiString DecodeRunLength(std::string_view Data, size_t MaxOutput) {
  AnsiString out;
  out.reserve(std::min({Data.size() * 2, size_t(1) << 24, MaxOutput}));
  const size_t n = Data.size();
  size_t i = 0;
  while (i < n) {
    const unsigned len = static_cast<unsigned char>(Data[i++]);
    if (len == 128) break;  // end of data
    if (len > 128 && i >= n) break;
    const size_t count = len < 128 ? std::min<size_t>(len + 1, n - i) : 257 - len;  // a literal cut by the end
    if (count > MaxOutput - out.size()) {
      ReportDecodeLimit("RunLengthDecode", MaxOutput);
      const size_t room = MaxOutput - out.size();
      if (len < 128)
        out.append(Data.substr(i, room));
      else
        out.append(room, Data[i]);
      break;
    }
    if (len < 128) {
      out.append(Data.substr(i, count));
      i += count;
    } else {
      out.append(count, Data[i++]);
    }
  }
  return out;
}

}  // namespace vx
