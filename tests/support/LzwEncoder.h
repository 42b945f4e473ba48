// A PDF LZW encoder for tests and benchmarks: codes most significant bit first, 256 clears,
// 257 ends, with or without early change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vxtest {

// Packs codes at the width a PDF decoder reads them with: after the j-th code since the
// start or a clear, the decoder holds string 256 + j and widens when that is the change code.
class LzwCodeWriter {
 public:
  explicit LzwCodeWriter(bool earlyChange) : early_(earlyChange) {}

  void Put(int code) {
    Bits(uint32_t(code), width_);
    if (code == 256) {
      width_ = 9;
      sinceClear_ = 0;
      return;
    }
    if (code == 257) return;
    ++sinceClear_;
    const int stored = sinceClear_ + 256 < 4095 ? sinceClear_ + 256 : 4095;
    if (width_ < 12 && stored == (1 << width_) - 1 - (early_ ? 1 : 0)) ++width_;
  }
  // Writes raw bits, for hand-made streams.
  void Bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      cur_ = uint8_t(cur_ << 1 | ((value >> i) & 1));
      if (++used_ == 8) {
        out_ += char(cur_);
        cur_ = 0;
        used_ = 0;
      }
    }
  }
  int Width() const { return width_; }
  // The bytes so far, the last one padded with zero bits.
  std::string Finish() const {
    std::string s = out_;
    if (used_) s += char(uint8_t(cur_ << (8 - used_)));
    return s;
  }

 private:
  bool early_;
  int width_ = 9;
  int sinceClear_ = 0;
  uint8_t cur_ = 0;
  int used_ = 0;
  std::string out_;
};

// Encodes Data, starting with a clear code and ending with the end-of-data code; the
// dictionary is cleared once it holds string MaxEntry.
inline std::string LzwEncode(std::string_view data, bool earlyChange, int maxEntry = 4093) {
  LzwCodeWriter w(earlyChange);
  w.Put(256);
  std::unordered_map<uint32_t, int> dict;
  int next = 258;
  int cur = -1;
  for (unsigned char b : data) {
    if (cur < 0) {
      cur = b;
      continue;
    }
    const uint32_t key = uint32_t(cur) << 8 | b;
    if (auto it = dict.find(key); it != dict.end()) {
      cur = it->second;
      continue;
    }
    w.Put(cur);
    dict.emplace(key, next);
    cur = b;
    if (next++ == maxEntry) {
      w.Put(256);
      dict.clear();
      next = 258;
    }
  }
  if (cur >= 0) w.Put(cur);
  w.Put(257);
  return w.Finish();
}

}  // namespace vxtest
