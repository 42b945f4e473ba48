// A table from codes below a size to small numbers (0 for most), kept in pages of 256 codes that
// are made only where a value is set: a 2-byte code space costs what its ranges reach.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vx {

class TCodeIndex {
 public:
  TCodeIndex() = default;
  // All codes below Size at 0; Built() from now on.
  explicit TCodeIndex(uint32_t Size) : FSize(Size), FPages((size_t(Size) + 255) / 256) {}

  bool Built() const { return FSize > 0; }
  uint32_t Size() const { return FSize; }
  // Code must be below Size().
  int32_t operator[](uint32_t Code) const {
    const TPage* p = FPages[Code >> 8].get();
    return p ? (*p)[Code & 255] : 0;
  }
  // Pages of 256 codes holding a value.
  size_t PagesMade() const {
    size_t n = 0;
    for (const auto& p : FPages) n += p != nullptr;
    return n;
  }
  void Set(uint32_t Code, int32_t Value) {
    std::unique_ptr<TPage>& p = FPages[Code >> 8];
    if (!p) p = std::make_unique<TPage>(TPage{});
    (*p)[Code & 255] = Value;
  }

 private:
  using TPage = std::array<int32_t, 256>;
  uint32_t FSize = 0;
  std::vector<std::unique_ptr<TPage>> FPages;
};

}  // namespace vx
