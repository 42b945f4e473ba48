#include "images/SampleBlockAverage.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx {
namespace {

// Widest block side: a block's sum of 128 x 128 samples stays within 32 bits.
constexpr int32_t kMaxFactor = 128;

}  // namespace

TSampleBlockAverage::TSampleBlockAverage(int32_t Width, int32_t Height, int32_t Channels, int32_t Rx, int32_t Ry,
                                         uint8_t* Out, int64_t Stride)
    : FWidth(std::max(Width, 0)),
      FHeight(std::max(Height, 0)),
      FChannels(std::max(Channels, 1)),
      FRx(std::clamp(Rx, 1, kMaxFactor)),
      FRy(std::clamp(Ry, 1, kMaxFactor)),
      FOutWidth(OutputSize(FWidth, FRx)),
      FOut(Out),
      FStride(Stride),
      FSums(FRx == 1 ? 0 : size_t(FOutWidth) * size_t(FChannels), 0),
      FColumnSums(FRx == 1 ? size_t(FOutWidth) * size_t(FChannels) : 0, 0) {}

void TSampleBlockAverage::AddRow(const uint8_t* Row) {
  if (FTaken >= FHeight) return;
  ++FTaken;
  const int32_t c = FChannels;
  uint32_t* sum = FSums.data();
  if (FRx == 1) {
    // Column sums of at most 128 rows fit 16 bits.
    uint16_t* narrow = FColumnSums.data();
    const int64_t n = int64_t(FWidth) * c;
    int64_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Row + i));
      auto* lo = reinterpret_cast<__m128i*>(narrow + i);
      auto* hi = reinterpret_cast<__m128i*>(narrow + i + 8);
      _mm_storeu_si128(lo, _mm_add_epi16(_mm_loadu_si128(lo), _mm_unpacklo_epi8(bytes, zero)));
      _mm_storeu_si128(hi, _mm_add_epi16(_mm_loadu_si128(hi), _mm_unpackhi_epi8(bytes, zero)));
    }
#endif
    for (; i < n; ++i) narrow[i] = uint16_t(narrow[i] + Row[i]);
  } else {
    const uint8_t* p = Row;
    for (int32_t ox = 0, x = 0; ox < FOutWidth; ++ox) {
      uint32_t* s = sum + int64_t(ox) * c;
      for (const int32_t end = std::min(x + FRx, FWidth); x < end; ++x, p += c)
        for (int32_t k = 0; k < c; ++k) s[k] += p[k];
    }
  }
  if (++FRows == FRy) Emit();
}

void TSampleBlockAverage::Finish() {
  if (FRows > 0) Emit();
}

void TSampleBlockAverage::Emit() {
  uint8_t* out = FOut + FWritten * FStride;
  if (FRx == 1) {
    const uint32_t n = uint32_t(FRows);
    for (size_t i = 0; i < FColumnSums.size(); ++i) out[i] = uint8_t((FColumnSums[i] + n / 2) / n);
    std::fill(FColumnSums.begin(), FColumnSums.end(), uint16_t(0));
  } else {
    const int32_t c = FChannels;
    for (int32_t ox = 0; ox < FOutWidth; ++ox) {
      // The right-hand block holds the columns left over.
      const uint32_t n = uint32_t(std::min(FRx, FWidth - ox * FRx)) * uint32_t(FRows);
      uint32_t* s = FSums.data() + int64_t(ox) * c;
      for (int32_t k = 0; k < c; ++k) {
        out[int64_t(ox) * c + k] = uint8_t((s[k] + n / 2) / n);
        s[k] = 0;
      }
    }
  }
  FRows = 0;
  ++FWritten;
}

}  // namespace vx
