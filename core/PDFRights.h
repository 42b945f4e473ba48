// Document permissions granted by an accepted password.
#pragma once

#include <cstdint>

namespace vx {

enum class TPDFPermission : uint8_t {
  rgCanPrint, rgCanCopy, rgCanChange, rgCanAddNotes,
  rgCanFillFields, rgCanCopyAccess, rgCanAssemble, rgCanPrintFull
};

// A set of TPDFPermission in one byte.
class TPDFRights {
 public:
  constexpr TPDFRights() = default;
  static constexpr TPDFRights All() { return TPDFRights(0xff); }
  static constexpr TPDFRights FromBits(uint8_t Bits) { return TPDFRights(Bits); }

  constexpr bool Contains(TPDFPermission P) const { return (bits_ >> unsigned(P)) & 1u; }
  constexpr void Include(TPDFPermission P) { bits_ = uint8_t(bits_ | (1u << unsigned(P))); }
  constexpr void Exclude(TPDFPermission P) { bits_ = uint8_t(bits_ & ~(1u << unsigned(P))); }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr uint8_t Bits() const { return bits_; }
  constexpr bool operator==(const TPDFRights&) const = default;

 private:
  constexpr explicit TPDFRights(uint8_t b) : bits_(b) {}
  uint8_t bits_ = 0;
};
static_assert(sizeof(TPDFRights) == 1);

}  // namespace vx
