// BSTR: length-prefixed UTF-16 strings owned by whoever receives them.
#pragma once

#include <string>
#include <string_view>

#include <vexlarion/vxl_oleaut.h>

namespace vx::com {

// The longest BSTR made (in characters); longer texts fail to allocate.
inline constexpr size_t kMaxBstrLength = size_t{1} << 30;

// A new BSTR holding Text; nil when Text is too long or memory runs out.
BSTR AllocBstr(std::u16string_view Text);
void FreeBstr(BSTR Text);
// The text of a BSTR (empty for nil).
std::u16string_view BstrView(BSTR Text);

// Owns one BSTR.
class TBstr {
 public:
  TBstr() = default;
  explicit TBstr(std::u16string_view Text) : FText(AllocBstr(Text)) {}
  ~TBstr() { FreeBstr(FText); }
  TBstr(const TBstr&) = delete;
  TBstr& operator=(const TBstr&) = delete;
  BSTR Get() const { return FText; }
  // Hands the string over; this then holds none.
  BSTR Detach() {
    BSTR t = FText;
    FText = nullptr;
    return t;
  }

 private:
  BSTR FText = nullptr;
};

}  // namespace vx::com
