#include "support/BombStreams.h"

#include <zlib.h>

#include <algorithm>

namespace vxtest {
namespace {

// Deflate's bit order: values least significant bit first, Huffman codes most significant first.
class DeflateBits {
 public:
  void Bits(uint32_t value, int count) {
    acc_ |= uint64_t(value) << fill_;
    fill_ += count;
    while (fill_ >= 8) {
      out_ += char(acc_ & 0xFF);
      acc_ >>= 8;
      fill_ -= 8;
    }
  }
  void Code(uint32_t code, int length) {
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    Bits(reversed, length);
  }
  void Literal(unsigned char c) {
    if (c < 144)
      Code(0x30 + c, 8);
    else
      Code(0x190 + (c - 144), 9);
  }
  std::string Finish() {
    if (fill_ > 0) out_ += char(acc_ & 0xFF);
    acc_ = 0;
    fill_ = 0;
    return std::move(out_);
  }
  std::string& Out() { return out_; }

 private:
  std::string out_;
  uint64_t acc_ = 0;
  int fill_ = 0;
};

uLong AdlerOfRun(uLong adler, char byte, uint64_t count) {
  const std::string block(1 << 20, byte);
  const uLong blockAdler = adler32(1, reinterpret_cast<const Bytef*>(block.data()), uInt(block.size()));
  for (; count >= block.size(); count -= block.size()) adler = adler32_combine(adler, blockAdler, z_off_t(block.size()));
  return adler32(adler, reinterpret_cast<const Bytef*>(block.data()), uInt(count));
}

}  // namespace

std::string DeflateRun(std::string_view prefix, char byte, uint64_t count, std::string_view tail) {
  DeflateBits w;
  w.Out() = "\x78\x01";
  w.Bits(1, 1);  // the final block
  w.Bits(1, 2);  // fixed Huffman codes
  for (char c : prefix) w.Literal(static_cast<unsigned char>(c));
  if (count > 0) {
    w.Literal(static_cast<unsigned char>(byte));
    uint64_t left = count - 1;
    for (; left >= 258; left -= 258) {
      w.Code(0xC5, 8);  // length 258
      w.Code(0, 5);     // distance 1
    }
    for (; left > 0; --left) w.Literal(static_cast<unsigned char>(byte));
  }
  for (char c : tail) w.Literal(static_cast<unsigned char>(c));
  w.Code(0, 7);  // end of block
  std::string out = w.Finish();
  uLong adler = adler32(1, reinterpret_cast<const Bytef*>(prefix.data()), uInt(prefix.size()));
  adler = AdlerOfRun(adler, byte, count);
  adler = adler32(adler, reinterpret_cast<const Bytef*>(tail.data()), uInt(tail.size()));
  for (int shift = 24; shift >= 0; shift -= 8) out += char((adler >> shift) & 0xFF);
  return out;
}

std::string LzwRun(char byte, uint64_t count) {
  std::string out;
  uint32_t acc = 0;
  int fill = 0;
  auto code = [&](uint32_t c) {  // 9 bits, most significant first
    acc = acc << 9 | c;
    fill += 9;
    while (fill >= 8) {
      out += char((acc >> (fill - 8)) & 0xFF);
      fill -= 8;
    }
  };
  // Each cycle: clear, the byte, then codes 258.. that each add one more byte to the run; the
  // dictionary stays far below the switch to 10-bit codes.
  constexpr uint32_t kLastCode = 498;
  const uint64_t perCycle = 1 + (kLastCode - 258 + 1) * 2 + (kLastCode - 258) * (kLastCode - 258 + 1) / 2;
  for (uint64_t done = 0; done < count; done += perCycle) {
    code(256);
    code(static_cast<unsigned char>(byte));
    for (uint32_t c = 258; c <= kLastCode; ++c) code(c);
  }
  code(257);
  if (fill > 0) out += char((acc << (8 - fill)) & 0xFF);
  return out;
}

}  // namespace vxtest
