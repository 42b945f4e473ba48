#include "core/ZLibEx.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace vx {

namespace {

// Deflate cannot expand by more than about 1032:1; an estimate beyond that is not trusted.
size_t PlausibleOutput(size_t inSize) {
  constexpr size_t kRatio = 1032, kSlack = 1024;
  if (inSize > (SIZE_MAX - kSlack) / kRatio) return SIZE_MAX;
  return inSize * kRatio + kSlack;
}

}  // namespace

AnsiString InflateBuffer(std::string_view InBuffer, size_t OutEstimate, size_t MaxOutput) {
  AnsiString out;
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return out;

  // The growth step is the input size rounded up to 256; the buffer then grows geometrically.
  const size_t step = std::max<size_t>(256, (InBuffer.size() + 255) / 256 * 256);
  const size_t first = std::min({OutEstimate ? OutEstimate : step, MaxOutput, PlausibleOutput(InBuffer.size())});

  auto* next = reinterpret_cast<Bytef*>(const_cast<char*>(InBuffer.data()));
  size_t unread = InBuffer.size();
  size_t produced = 0;
  bool limited = false;
  try {
    out.resize(first);
    for (;;) {
      if (zs.avail_in == 0 && unread > 0) {
        zs.next_in = next;
        zs.avail_in = static_cast<uInt>(std::min<size_t>(unread, UINT_MAX));
        next += zs.avail_in;
        unread -= zs.avail_in;
      }
      if (produced == out.size()) {
        if (out.size() >= MaxOutput) {
          // Full at the limit: one more byte tells a stream that ends here from a longer one.
          Bytef probe;
          zs.next_out = &probe;
          zs.avail_out = 1;
          inflate(&zs, Z_NO_FLUSH);
          limited = zs.avail_out == 0;
          break;
        }
        out.resize(std::min(out.size() + std::max(out.size(), step), MaxOutput));
      }
      zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
      zs.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - produced, UINT_MAX));
      const uInt room = zs.avail_out;
      const int rc = inflate(&zs, Z_NO_FLUSH);
      produced += room - zs.avail_out;
      if (rc != Z_OK) break;  // end of stream, corrupt data, or input exhausted
    }
  } catch (...) {
    // An allocation failure ends decoding as if the stream had ended.
  }

  const int rc = inflateEnd(&zs);
  if (rc < 0) throw EZDecompressionError(rc, zError(rc));
  if (limited) ReportDecodeLimit("InflateBuffer", MaxOutput);

  out.resize(produced);  // no shrinking copy: the peak would hold the output twice
  return out;
}

}  // namespace vx
