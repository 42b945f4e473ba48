#include <algorithm>
#include <array>
#include <cmath>

#include "core/Numbers.h"
#include "core/uPDFParser.h"
#include "render/FunctionEntries.h"
#include "render/uPDFFunctions.h"

namespace vx {

namespace {

// Positions are counted in samples and saturate far beyond any data.
constexpr uint64_t kFar = uint64_t(1) << 62;

uint64_t SatMul(uint64_t a, uint64_t b) { return a != 0 && b > kFar / a ? kFar : std::min(a * b, kFar); }
uint64_t SatAdd(uint64_t a, uint64_t b) { return std::min(a + b, kFar); }

// A rounded count or index that is never negative.
uint64_t NonNegative(float Value) {
  const int64_t r = RoundToInt64(Value);
  return r <= 0 ? 0 : std::min(uint64_t(r), kFar);
}

bool ValidBitsPerSample(int32_t Bits) { return Bits >= 1 && Bits <= 32; }

// Inputs interpolated at most (2^k samples an output, evaluated per pixel of DeviceN images);
// past them the sample below is taken.
constexpr int32_t kMaxInterpolatedInputs = 4;

// Bits bits from the bit position, most significant first; bits past the data read as 0.
uint32_t ReadSampleBits(const AnsiString& Data, uint64_t BitPos, int32_t Bits) {
  const uint64_t first = BitPos >> 3;
  const int32_t skip = int32_t(BitPos & 7);
  const int32_t bytes = (skip + Bits + 7) >> 3;  // at most 5
  uint64_t acc = 0;
  for (int32_t i = 0; i < bytes; ++i) {
    const uint64_t at = first + uint64_t(i);
    acc = acc << 8 | (at < Data.size() ? uint8_t(Data[size_t(at)]) : 0u);
  }
  acc >>= bytes * 8 - skip - Bits;
  return uint32_t(acc & ((uint64_t(1) << Bits) - 1));
}

}  // namespace

void TPDFFunction::ReadSampled() {
  ReadFunctionNumbers(FDict, "Size", FSampleSize.data(), MaxValues);
  FBitsPerSample = FDict ? FDict->FindValueByKeyNameInt("BitsPerSample", true, 0) : 0;

  const int32_t encode = ReadFunctionNumbers(FDict, "Encode", FEncode.data(), MaxPairNumbers);
  if (encode / 2 > MaxValues) {
    FEncode.fill(0);
    ShowError("PDF Function error: Too many items in Encode");
  } else if (encode < 0) {
    for (int32_t i = 0; i < FInputValueCount; ++i) {
      FEncode[size_t(2 * i)] = 0;
      FEncode[size_t(2 * i + 1)] = FSampleSize[size_t(i)] - 1;
    }
  }
  const int32_t decode = ReadFunctionNumbers(FDict, "Decode", FDecode.data(), MaxPairNumbers);
  if (decode / 2 > MaxValues) {
    FDecode.fill(0);
    ShowError("PDF Function error: Too many items in Decode");
  } else if (decode < 0) {
    std::copy_n(FRange.begin(), 2 * FOutputValueCount, FDecode.begin());
  }

  // Sample positions: stride 0 is the output count, each next one the previous times the size.
  const int32_t n = FOutputValueCount;
  FStrides[0] = uint64_t(n);
  for (int32_t i = 1; i < FInputValueCount; ++i)
    FStrides[size_t(i)] = SatMul(NonNegative(FSampleSize[size_t(i - 1)]), FStrides[size_t(i - 1)]);

  const bool valid = ValidBitsPerSample(FBitsPerSample);
  const float maxSample = valid ? float((uint64_t(1) << FBitsPerSample) - 1) : 0.0f;
  for (int32_t j = 0; j < n; ++j) {
    const float lo = FDecode[size_t(2 * j)], hi = FDecode[size_t(2 * j + 1)];
    const float v = valid ? InterpolateLinear(0, 0, maxSample, lo, hi) : lo;
    FZeroSample[size_t(j)] = ClipToInterval(v, FRange[size_t(2 * j)], FRange[size_t(2 * j + 1)]);
  }
  if (!valid || n == 0) return;

  const uint64_t bits = uint64_t(FStream.size()) * 8;
  FSampleCount = (bits + uint64_t(FBitsPerSample) - 1) / uint64_t(FBitsPerSample);
  if (FSampleCount > uint64_t(MaxCachedSamples)) return;
  std::vector<float> table(static_cast<size_t>(FSampleCount));
  for (uint64_t k = 0; k < FSampleCount; ++k) table[size_t(k)] = SampleValue(k, int32_t(k % uint64_t(n)));
  FSampleTable = std::move(table);
}

float TPDFFunction::SampleValue(uint64_t Index, int32_t Output) const {
  if (Index < FSampleTable.size()) return FSampleTable[size_t(Index)];
  if (Index >= FSampleCount) return FZeroSample[size_t(Output)];
  const uint32_t s = ReadSampleBits(FStream, Index * uint64_t(FBitsPerSample), FBitsPerSample);
  const float maxSample = float((uint64_t(1) << FBitsPerSample) - 1);
  const float v = InterpolateLinear(float(s), 0, maxSample, FDecode[size_t(2 * Output)], FDecode[size_t(2 * Output + 1)]);
  return ClipToInterval(v, FRange[size_t(2 * Output)], FRange[size_t(2 * Output + 1)]);
}

int32_t TPDFFunction::RunSampled(float* In, float* Out) const {
  // Between samples the values are interpolated multilinearly: the sample below each input's
  // position and, where the position has a fraction, the one above, weighted by the fraction.
  uint64_t index = 0;
  int32_t between = 0;  // inputs whose position falls between two samples
  std::array<uint64_t, MaxValues> step{};
  std::array<float, MaxValues> frac{};
  for (int32_t i = 0; i < FInputValueCount; ++i) {
    const float lo = FDomain[size_t(2 * i)], hi = FDomain[size_t(2 * i + 1)];
    const float x = ClipToInterval(In[i], lo, hi);
    In[i] = x;
    const float last = std::max(FSampleSize[size_t(i)] - 1, 0.0f);
    float e = InterpolateLinear(x, lo, hi, FEncode[size_t(2 * i)], FEncode[size_t(2 * i + 1)]);
    e = std::isfinite(e) ? std::clamp(e, 0.0f, last) : 0.0f;
    const float below = std::floor(e);
    index = SatAdd(index, SatMul(NonNegative(below), FStrides[size_t(i)]));
    if (e > below && between < kMaxInterpolatedInputs) {
      step[size_t(between)] = FStrides[size_t(i)];
      frac[size_t(between)] = e - below;
      ++between;
    }
  }
  for (int32_t j = 0; j < FOutputValueCount; ++j) {
    float v = 0;
    for (uint32_t corner = 0; corner < (1u << between); ++corner) {
      uint64_t at = index;
      float w = 1;
      for (int32_t k = 0; k < between; ++k) {
        const bool up = corner >> k & 1;
        w *= up ? frac[size_t(k)] : 1 - frac[size_t(k)];
        if (up) at = SatAdd(at, step[size_t(k)]);
      }
      if (w != 0) v += w * SampleValue(SatAdd(at, uint64_t(j)), j);
    }
    Out[j] = v;
  }
  return FOutputValueCount;
}

}  // namespace vx
