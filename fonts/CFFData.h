// Bounded reads over CFF data: INDEXes and DICTs.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace vx {

// Data that ends early or an offset outside the data: the load fails.
struct ECFFError {};

class TCFFReader {
 public:
  explicit TCFFReader(std::string_view Data) : FData(Data) {}
  size_t Position() const { return FPos; }
  size_t Remaining() const { return FData.size() - FPos; }
  void Seek(double Offset);
  void SeekTo(size_t Offset) {
    if (Offset > FData.size()) throw ECFFError();
    FPos = Offset;
  }
  void Need(size_t Count) const {
    if (Count > Remaining()) throw ECFFError();
  }
  uint8_t Card8() {
    Need(1);
    return static_cast<uint8_t>(FData[FPos++]);
  }
  uint16_t Card16() {
    Need(2);
    const uint16_t v = uint16_t(uint8_t(FData[FPos]) << 8 | uint8_t(FData[FPos + 1]));
    FPos += 2;
    return v;
  }
  uint32_t Offset(int Size);
  std::string_view Bytes(size_t Count) {
    Need(Count);
    std::string_view v = FData.substr(FPos, Count);
    FPos += Count;
    return v;
  }
  // An INDEX at the position; the position moves past it. An offset size outside 1..4 or
  // offsets outside the data fail the load.
  std::vector<std::string_view> ReadIndex();
  std::string_view Data() const { return FData; }

 private:
  std::string_view FData;
  size_t FPos = 0;
};

// A DICT's operators (escaped ones as 1200 + second byte) with their operands.
using TCFFDict = std::map<int, std::vector<double>>;
TCFFDict ParseCFFDict(std::string_view Bytes);

// The operand as a data offset or size, -1 when it is not a whole number within Limit.
int64_t CFFDictOffset(const TCFFDict& Dict, int Op, size_t Limit, size_t Operand = 0);

}  // namespace vx
