#include "platform/gdiplus/MaskBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vx::gdip {
namespace {

// x * a / 255 for each of the four bytes, rounded as pixman does.
inline uint32_t MulBytes(uint32_t x, uint32_t a) {
  uint32_t lo = (x & 0xff00ffu) * a + 0x800080u;
  lo = ((lo + ((lo >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
  uint32_t hi = ((x >> 8) & 0xff00ffu) * a + 0x800080u;
  hi = (hi + ((hi >> 8) & 0xff00ffu)) & 0xff00ff00u;
  return lo | hi;
}

// Byte-wise saturating sum.
inline uint32_t AddBytes(uint32_t x, uint32_t y) {
  uint32_t lo = (x & 0xff00ffu) + (y & 0xff00ffu);
  lo = (lo | (0x1000100u - ((lo >> 8) & 0xff00ffu))) & 0xff00ffu;
  uint32_t hi = ((x >> 8) & 0xff00ffu) + ((y >> 8) & 0xff00ffu);
  hi = (hi | (0x1000100u - ((hi >> 8) & 0xff00ffu))) & 0xff00ffu;
  return lo | (hi << 8);
}

inline uint32_t Over(uint32_t src, uint32_t dst) { return AddBytes(MulBytes(dst, (~src) >> 24), src); }

inline uint32_t BlendPixel(uint32_t solid, bool opaque, uint32_t c, uint32_t d) {
  if (c == 0) return d;
  return c == 0xffu ? (opaque ? solid : Over(solid, d)) : Over(MulBytes(solid, c), d);
}

#ifdef __SSE2__
// x * a / 255 in 16-bit lanes, rounded as above.
inline __m128i Mul16(__m128i x, __m128i a) {
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(0x80));
  return _mm_mulhi_epu16(t, _mm_set1_epi16(0x0101));
}

// Two pixels (16-bit lanes) of the solid colour over `d` through the coverages in `m`.
inline __m128i Blend2(__m128i s, __m128i sa, __m128i m, __m128i d) {
  const __m128i inv = _mm_xor_si128(Mul16(sa, m), _mm_set1_epi16(0xff));
  return _mm_add_epi16(Mul16(s, m), Mul16(d, inv));
}

// Four pixels at a time; the rest one by one.
void BlendRow(uint32_t* row, const uint8_t* mask, size_t n, uint32_t solid, bool opaque) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i s = _mm_unpacklo_epi8(_mm_set1_epi32(int(solid)), zero);
  const __m128i sa = _mm_set1_epi16(int16_t(solid >> 24));
  const __m128i whole = _mm_set1_epi32(int(solid));
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t m4;
    std::memcpy(&m4, mask + i, 4);
    if (m4 == 0) continue;
    if (m4 == 0xffffffffu && opaque) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), whole);
      continue;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i m16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(m4)), zero);  // m0 m1 m2 m3
    const __m128i m32 = _mm_unpacklo_epi16(m16, m16);                          // m0 m0 m1 m1 ...
    const __m128i lo = Blend2(s, sa, _mm_unpacklo_epi32(m32, m32), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = Blend2(s, sa, _mm_unpackhi_epi32(m32, m32), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_packus_epi16(lo, hi));
  }
  for (; i < n; ++i) row[i] = BlendPixel(solid, opaque, mask[i], row[i]);
}

// Premultiplied pixels over the row, four at a time; the rest one by one.
void OverRow(uint32_t* row, const uint32_t* src, size_t n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ff = _mm_set1_epi16(0xff);
  const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff) continue;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), alpha)) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), s);
      continue;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
    const __m128i ilo = _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xff), 0xff), ff);
    const __m128i ihi = _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xff), 0xff), ff);
    const __m128i lo = Mul16(_mm_unpacklo_epi8(d, zero), ilo), hi = Mul16(_mm_unpackhi_epi8(d, zero), ihi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_adds_epu8(_mm_packus_epi16(lo, hi), s));
  }
  for (; i < n; ++i) row[i] = Over(src[i], row[i]);
}
#else
void BlendRow(uint32_t* row, const uint8_t* mask, size_t n, uint32_t solid, bool opaque) {
  for (size_t i = 0; i < n; ++i) row[i] = BlendPixel(solid, opaque, mask[i], row[i]);
}

void OverRow(uint32_t* row, const uint32_t* src, size_t n) {
  for (size_t i = 0; i < n; ++i) row[i] = Over(src[i], row[i]);
}
#endif

// Farthest clip edge taken (device pixels): beyond every target, inside cairo's fixed range.
constexpr double kFarEdge = double(1 << 21);

// The pixel edge cairo makes of a rectangle's edge at v: 24.8 fixed point, rounded half down.
int32_t BoxEdge(double v) {
  const double f = std::nearbyint(std::clamp(v, -kFarEdge, kFarEdge) * 256.0);
  return int32_t(std::floor((f + 127.0) / 256.0));
}

// The pixel edge of a side running from u to v (nearly one coordinate): the pixel centres on
// either side of it must be plain.
bool SideEdge(double u, double v, int32_t* edge) {
  constexpr double kSlant = 1e-4, kClear = 1e-3;
  if (!(std::abs(u - v) < kSlant)) return false;
  const double lo = std::clamp(std::min(u, v), -kFarEdge, kFarEdge);
  const double hi = std::clamp(std::max(u, v), -kFarEdge, kFarEdge);
  const double e = std::floor(lo + 0.5);
  if (std::floor(hi + 0.5) != e || lo - (e - 0.5) < kClear || (e + 0.5) - hi < kClear) return false;
  *edge = int32_t(e);
  return true;
}

}  // namespace

bool ClipPixelBox(const DevicePath& path, PixelBox* box) {
  DBox r;
  if (path.IsRectangle(&r)) {
    *box = {BoxEdge(r.x0), BoxEdge(r.y0), BoxEdge(r.x1), BoxEdge(r.y1)};
    return true;
  }
  const auto kind = [](uint8_t t) { return t & PathPointTypePathTypeMask; };
  // A fifth corner back on the first (a rectangle drawn with four lines) adds nothing.
  const size_t n = path.pts.size();
  const bool repeated = n == 5 && path.pts[4].x == path.pts[0].x && path.pts[4].y == path.pts[0].y;
  if ((n != 4 && !repeated) || kind(path.types[0]) != PathPointTypeStart) return false;
  for (size_t i = 1; i < n; ++i)
    if (kind(path.types[i]) != PathPointTypeLine) return false;
  const DPoint &a = path.pts[0], &b = path.pts[1], &c = path.pts[2], &d = path.pts[3];
  // Sides a-b and c-d horizontal, b-c and d-a vertical; or the other way round.
  int32_t y0, y1, x0, x1;
  const bool hv = SideEdge(a.y, b.y, &y0) && SideEdge(c.y, d.y, &y1) && SideEdge(b.x, c.x, &x0) &&
                  SideEdge(d.x, a.x, &x1);
  if (!hv && !(SideEdge(a.x, b.x, &x0) && SideEdge(c.x, d.x, &x1) && SideEdge(b.y, c.y, &y0) &&
               SideEdge(d.y, a.y, &y1)))
    return false;
  *box = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
  return true;
}

uint32_t PremultipliedSolid(uint32_t argb) {
  // cairo keeps a colour as 16-bit premultiplied channels and takes their high bytes.
  const double a = double(argb >> 24) / 255.0;
  auto channel = [&](int shift) {
    const double c = double((argb >> shift) & 0xffu) / 255.0;
    return uint32_t(uint16_t(c * a * 65535.0 + 0.5) >> 8);
  };
  return (uint32_t(uint16_t(a * 65535.0 + 0.5) >> 8) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

void BlendSolidMask(const PixelTarget& t, const PixelBox& clip, uint32_t solid, const MaskView& m) {
  if (solid == 0 || m.data == nullptr || t.data == nullptr) return;
  // Device pixels painted: the mask, inside the clip and the target.
  const int32_t x0 = std::max({m.x, clip.x0, t.originX});
  const int32_t y0 = std::max({m.y, clip.y0, t.originY});
  const int32_t x1 = int32_t(std::min({int64_t(m.x) + m.width, int64_t(clip.x1), int64_t(t.originX) + t.width}));
  const int32_t y1 = int32_t(std::min({int64_t(m.y) + m.height, int64_t(clip.y1), int64_t(t.originY) + t.height}));
  if (x0 >= x1 || y0 >= y1) return;
  const bool opaque = (solid >> 24) == 0xffu;
  const size_t n = size_t(x1 - x0);
  for (int32_t y = y0; y < y1; ++y) {
    const uint8_t* mask = m.data + size_t(y - m.y) * size_t(m.stride) + size_t(x0 - m.x);
    auto* row = reinterpret_cast<uint32_t*>(t.data + size_t(y - t.originY) * size_t(t.stride)) + (x0 - t.originX);
    BlendRow(row, mask, n, solid, opaque);
  }
}

void BlendPixels(const PixelTarget& t, const PixelBox& clip, const PixelView& p) {
  if (p.data == nullptr || t.data == nullptr) return;
  const int32_t x0 = std::max({p.x, clip.x0, t.originX});
  const int32_t y0 = std::max({p.y, clip.y0, t.originY});
  const int32_t x1 = int32_t(std::min({int64_t(p.x) + p.width, int64_t(clip.x1), int64_t(t.originX) + t.width}));
  const int32_t y1 = int32_t(std::min({int64_t(p.y) + p.height, int64_t(clip.y1), int64_t(t.originY) + t.height}));
  if (x0 >= x1 || y0 >= y1) return;
  const size_t n = size_t(x1 - x0);
  for (int32_t y = y0; y < y1; ++y) {
    const auto* src = reinterpret_cast<const uint32_t*>(p.data + size_t(y - p.y) * size_t(p.stride)) + (x0 - p.x);
    auto* row = reinterpret_cast<uint32_t*>(t.data + size_t(y - t.originY) * size_t(t.stride)) + (x0 - t.originX);
    OverRow(row, src, n);
  }
}

}  // namespace vx::gdip
