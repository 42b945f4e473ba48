// A byte string shared between copies until one of them is assigned anew (saved graphics states
// hold their names this way: a save costs no copy of them, however long they are).
#pragma once

#include <memory>
#include <ostream>

#include "core/uGlobals.h"

namespace vx {

class TSharedAnsiString {
 public:
  TSharedAnsiString() = default;
  explicit TSharedAnsiString(AnsiString Value) { Assign(std::move(Value)); }
  TSharedAnsiString& operator=(AnsiString Value) {
    Assign(std::move(Value));
    return *this;
  }
  TSharedAnsiString& operator=(const char* Value) { return *this = AnsiString(Value); }

  const AnsiString& str() const { return FValue ? *FValue : Empty(); }
  operator const AnsiString&() const { return str(); }
  bool empty() const { return str().empty(); }
  size_t size() const { return str().size(); }
  const char* c_str() const { return str().c_str(); }
  void clear() { FValue.reset(); }

  friend bool operator==(const TSharedAnsiString& A, const AnsiString& B) { return A.str() == B; }
  friend bool operator==(const TSharedAnsiString& A, const char* B) { return A.str() == B; }
  friend bool operator==(const TSharedAnsiString& A, const TSharedAnsiString& B) { return A.str() == B.str(); }
  friend std::ostream& operator<<(std::ostream& Out, const TSharedAnsiString& S) { return Out << S.str(); }

 private:
  static const AnsiString& Empty() {
    static const AnsiString empty;
    return empty;
  }
  void Assign(AnsiString Value) {
    if (Value.empty())
      FValue.reset();
    else
      FValue = std::make_shared<const AnsiString>(std::move(Value));
  }

  std::shared_ptr<const AnsiString> FValue;
};

}  // namespace vx
