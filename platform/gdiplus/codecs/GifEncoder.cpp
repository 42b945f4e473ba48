#include "platform/gdiplus/codecs/GifEncoder.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace vx::gdip::codecs {
namespace {

constexpr int kCubeLevels = 6;
constexpr int kGreyBase = 216;     // first of the 39 greys
constexpr int kGreySteps = 40;     // black, 39 greys, white
constexpr int kTransparent = 255;  // the slot after the greys
constexpr int kMaxCode = 4096;

// 4x4 Bayer thresholds, as sixteenths.
constexpr uint8_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

uint8_t GreyIndex(int level) {  // level 0..kGreySteps
  if (level <= 0) return 0;
  if (level >= kGreySteps) return 215;
  return uint8_t(kGreyBase + level - 1);
}

// `value` (0..255) quantised to `steps` intervals, rounded up where the threshold says so.
int Dither(int value, int steps, int threshold16) {
  const int scaled = value * steps * 16 / 255 + threshold16;
  return std::min(steps, scaled / 16);
}

uint8_t FixedIndex(int r, int g, int b, int threshold16) {
  const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
  if (hi - lo <= 6) return GreyIndex(Dither((r + g + b) / 3, kGreySteps, threshold16));
  const int steps = kCubeLevels - 1;
  return uint8_t(Dither(r, steps, threshold16) * 36 + Dither(g, steps, threshold16) * 6 + Dither(b, steps, threshold16));
}

// Variable-length codes packed LSB first into 255-byte sub-blocks.
class CodeWriter {
 public:
  explicit CodeWriter(std::string& out) : out_(out) {}
  void Put(int code, int bits) {
    acc_ |= uint32_t(code) << count_;
    count_ += bits;
    while (count_ >= 8) {
      Byte(uint8_t(acc_));
      acc_ >>= 8;
      count_ -= 8;
    }
  }
  void Finish() {
    if (count_ > 0) Byte(uint8_t(acc_));
    if (!block_.empty()) Flush();
    out_.push_back('\0');
  }

 private:
  void Byte(uint8_t b) {
    block_.push_back(char(b));
    if (block_.size() == 255) Flush();
  }
  void Flush() {
    out_.push_back(char(block_.size()));
    out_ += block_;
    block_.clear();
  }
  std::string& out_;
  std::string block_;
  uint32_t acc_ = 0;
  int count_ = 0;
};

// The indexes compressed with GIF's LZW at `minCodeSize`. The dictionary is a hash of
// (prefix, byte) pairs; it is cleared when full.
void Compress(const std::vector<uint8_t>& indexes, int minCodeSize, std::string& out) {
  out.push_back(char(minCodeSize));
  CodeWriter w(out);
  const int clear = 1 << minCodeSize, eoi = clear + 1;
  constexpr int kHashSize = 8209;  // prime, twice the dictionary
  std::vector<int32_t> keys(kHashSize), codes(kHashSize);
  int next = 0, bits = 0;
  auto reset = [&] {
    std::fill(keys.begin(), keys.end(), -1);
    next = clear + 2;
    bits = minCodeSize + 1;
  };
  reset();
  w.Put(clear, bits);
  if (indexes.empty()) {
    w.Put(eoi, bits);
    w.Finish();
    return;
  }
  // The decoder widens its codes once its next entry no longer fits; it lags one code behind,
  // so the test runs after each code, before that code's entry is made.
  auto emit = [&](int code) {
    w.Put(code, bits);
    if (next >= (1 << bits) && bits < 12) ++bits;
  };
  int prefix = indexes[0];
  for (size_t i = 1; i < indexes.size(); ++i) {
    const int c = indexes[i];
    const int32_t key = (prefix << 8) | c;
    size_t h = ((size_t(c) << 4) ^ size_t(prefix)) % kHashSize;
    while (keys[h] != -1 && keys[h] != key) h = (h + 1) % kHashSize;
    if (keys[h] == key) {
      prefix = codes[h];
      continue;
    }
    emit(prefix);
    if (next < kMaxCode - 1) {
      keys[h] = key;
      codes[h] = next++;
    } else {
      w.Put(clear, bits);
      reset();
    }
    prefix = c;
  }
  emit(prefix);
  w.Put(eoi, bits);
  w.Finish();
}

void Put16(std::string& out, int v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char((v >> 8) & 0xFF));
}

}  // namespace

CodecResult EncodeGif(const ImageView& image, ByteSink& sink) {
  if (image.width <= 0 || image.height <= 0 || image.width > 0xFFFF || image.height > 0xFFFF)
    return CodecResult::Fail(CodecResult::Unsupported, "GIF images are 1 to 65535 pixels a side");
  const int bpp = BitsPerPixel(image.format);
  const bool indexed = bpp <= 8;
  std::vector<uint8_t> indexes;
  indexes.reserve(size_t(image.width) * size_t(image.height));
  std::array<uint32_t, 256> palette{};
  int paletteBits = 8, transparent = -1;
  if (indexed) {
    paletteBits = bpp;
    const uint32_t count = std::min<uint32_t>(image.paletteCount, 1u << bpp);
    for (uint32_t i = 0; i < count; ++i) {
      palette[i] = image.palette[i];
      if (transparent < 0 && (palette[i] >> 24) == 0) transparent = int(i);
    }
    for (int32_t y = 0; y < image.height; ++y) {
      const uint8_t* row = image.Row(y);
      for (int32_t x = 0; x < image.width; ++x) {
        const int bit = x * bpp;
        indexes.push_back(uint8_t((row[bit >> 3] >> (8 - bpp - (bit & 7))) & ((1 << bpp) - 1)));
      }
    }
  } else {
    for (int r = 0; r < kCubeLevels; ++r)
      for (int g = 0; g < kCubeLevels; ++g)
        for (int b = 0; b < kCubeLevels; ++b)
          palette[size_t(r * 36 + g * 6 + b)] = 0xFF000000u | uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51);
    for (int level = 1; level < kGreySteps; ++level) {
      const uint32_t v = uint32_t(level * 255 / kGreySteps);
      palette[size_t(kGreyBase + level - 1)] = 0xFF000000u | v << 16 | v << 8 | v;
    }
    const int step = bpp / 8;
    for (int32_t y = 0; y < image.height; ++y) {
      const uint8_t* row = image.Row(y);
      for (int32_t x = 0; x < image.width; ++x) {
        const uint8_t* p = row + size_t(x) * step;
        if (step == 4 && p[3] < 128) {
          indexes.push_back(uint8_t(kTransparent));
          transparent = kTransparent;
          continue;
        }
        indexes.push_back(FixedIndex(p[2], p[1], p[0], kBayer[y & 3][x & 3]));
      }
    }
  }

  std::string out = "GIF89a";
  Put16(out, image.width);
  Put16(out, image.height);
  out.push_back(char(0x80 | (paletteBits - 1) << 4 | (paletteBits - 1)));  // global table, its size
  out.push_back('\0');  // background index
  out.push_back('\0');  // no aspect ratio
  for (int i = 0; i < (1 << paletteBits); ++i) {
    out.push_back(char((palette[size_t(i)] >> 16) & 0xFF));
    out.push_back(char((palette[size_t(i)] >> 8) & 0xFF));
    out.push_back(char(palette[size_t(i)] & 0xFF));
  }
  if (transparent >= 0) {
    const char gce[] = {'\x21', '\xF9', 4, 1, 0, 0, char(transparent), 0};
    out.append(gce, sizeof gce);
  }
  out.push_back(',');
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, image.width);
  Put16(out, image.height);
  out.push_back('\0');  // no local table, not interlaced
  Compress(indexes, std::max(2, paletteBits), out);
  out.push_back(';');
  if (!sink.Write(out.data(), out.size())) return CodecResult::Fail(CodecResult::WriteFailed, "GIF write failed");
  return CodecResult::Success();
}

}  // namespace vx::gdip::codecs
