// CFF INDEX and DICT reading.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "fonts/CFFData.h"

namespace vx {

namespace {
constexpr size_t kMaxDictOperands = 48;
}

void TCFFReader::Seek(double Offset) {
  if (!(Offset >= 0) || Offset > double(FData.size()) || Offset != std::floor(Offset)) throw ECFFError();
  FPos = static_cast<size_t>(Offset);
}

uint32_t TCFFReader::Offset(int Size) {
  Need(static_cast<size_t>(Size));
  uint32_t v = 0;
  for (int k = 0; k < Size; ++k) v = v << 8 | uint8_t(FData[FPos++]);
  return v;
}

std::vector<std::string_view> TCFFReader::ReadIndex() {
  std::vector<std::string_view> out;
  const uint16_t count = Card16();
  if (count == 0) return out;
  const int offSize = Card8();
  if (offSize < 1 || offSize > 4) throw ECFFError();
  Need((size_t(count) + 1) * size_t(offSize));
  std::vector<uint32_t> offsets(size_t(count) + 1);
  for (auto& o : offsets) o = Offset(offSize);
  const size_t base = FPos - 1;  // offsets count from 1
  if (offsets[0] < 1 || offsets.back() < offsets[0] || offsets.back() > FData.size() - base) throw ECFFError();
  out.reserve(count);
  // Objects never overlap: one that starts before the end of an earlier one starts there.
  uint32_t end = offsets[0];
  for (size_t i = 0; i < count; ++i) {
    const uint32_t a = std::max(offsets[i], end), b = offsets[i + 1];
    if (b <= a || b > offsets.back()) {
      out.emplace_back();
      continue;
    }
    out.push_back(FData.substr(base + a, b - a));
    end = b;
  }
  FPos = base + offsets.back();
  return out;
}

TCFFDict ParseCFFDict(std::string_view Bytes) {
  TCFFDict dict;
  std::vector<double> operands;
  auto Push = [&](double V) {
    if (operands.size() >= kMaxDictOperands) operands.erase(operands.begin());
    operands.push_back(V);
  };
  const size_t n = Bytes.size();
  auto B = [&](size_t i) { return static_cast<uint8_t>(Bytes[i]); };
  for (size_t i = 0; i < n;) {
    const uint8_t b0 = B(i);
    if (b0 >= 32 && b0 <= 246) {
      Push(int(b0) - 139);
      i += 1;
    } else if (b0 >= 247 && b0 <= 254) {
      if (i + 1 >= n) break;
      Push(b0 <= 250 ? (b0 - 247) * 256 + B(i + 1) + 108 : -(b0 - 251) * 256 - B(i + 1) - 108);
      i += 2;
    } else if (b0 == 28) {
      if (i + 2 >= n) break;
      Push(int16_t(B(i + 1) << 8 | B(i + 2)));
      i += 3;
    } else if (b0 == 29) {
      if (i + 4 >= n) break;
      Push(int32_t(uint32_t(B(i + 1)) << 24 | uint32_t(B(i + 2)) << 16 | uint32_t(B(i + 3)) << 8 | B(i + 4)));
      i += 5;
    } else if (b0 == 30) {
      // A real number in nibbles, exponent included.
      std::string text;
      bool done = false;
      for (++i; i < n && !done; ++i) {
        for (int shift = 4; shift >= 0 && !done; shift -= 4) {
          const int nib = (B(i) >> shift) & 0xF;
          if (nib <= 9) text += char('0' + nib);
          else if (nib == 10) text += '.';
          else if (nib == 11) text += 'E';
          else if (nib == 12) text += "E-";
          else if (nib == 14) text += '-';
          else if (nib == 15) done = true;
        }
      }
      double v = 0;
      auto r = std::from_chars(text.data(), text.data() + text.size(), v);
      Push(r.ec == std::errc() && std::isfinite(v) ? v : 0);
    } else if (b0 <= 21) {
      int op = b0;
      i += 1;
      if (b0 == 12) {
        if (i >= n) break;
        op = 1200 + B(i++);
      }
      dict[op] = std::move(operands);
      operands.clear();
    } else {
      i += 1;  // reserved
    }
  }
  return dict;
}

int64_t CFFDictOffset(const TCFFDict& Dict, int Op, size_t Limit, size_t Operand) {
  auto it = Dict.find(Op);
  if (it == Dict.end() || Operand >= it->second.size()) return -1;
  const double v = it->second[Operand];
  if (!(v >= 0) || v > double(Limit) || v != std::floor(v)) return -1;
  return static_cast<int64_t>(v);
}

}  // namespace vx
