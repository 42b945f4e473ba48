// An array of floats shared between copies until one of them changes it (saved graphics
// states hold the dash array this way: a save costs no copy of it).
#pragma once

#include <initializer_list>
#include <memory>

#include "core/uGlobals.h"

namespace vx {

class TSharedSingleArray {
 public:
  TSharedSingleArray() = default;
  TSharedSingleArray(std::initializer_list<float> Values) { Assign(TSingleArray(Values)); }
  TSharedSingleArray& operator=(std::initializer_list<float> Values) {
    Assign(TSingleArray(Values));
    return *this;
  }
  TSharedSingleArray& operator=(TSingleArray Values) {
    Assign(std::move(Values));
    return *this;
  }

  const TSingleArray& Values() const { return FValues ? *FValues : Empty(); }
  operator const TSingleArray&() const { return Values(); }
  bool empty() const { return Values().empty(); }
  size_t size() const { return Values().size(); }
  float operator[](size_t I) const { return Values()[I]; }
  TSingleArray::const_iterator begin() const { return Values().begin(); }
  TSingleArray::const_iterator end() const { return Values().end(); }

  void clear() { FValues.reset(); }
  void reserve(size_t N) { Edit().reserve(N); }
  void push_back(float V) { Edit().push_back(V); }

  friend bool operator==(const TSharedSingleArray& A, const TSingleArray& B) { return A.Values() == B; }
  friend bool operator==(const TSharedSingleArray& A, const TSharedSingleArray& B) { return A.Values() == B.Values(); }

 private:
  static const TSingleArray& Empty() {
    static const TSingleArray empty;
    return empty;
  }
  void Assign(TSingleArray Values) { FValues = std::make_shared<TSingleArray>(std::move(Values)); }
  // The array for a change, copied first when another copy shares it.
  TSingleArray& Edit() {
    if (!FValues)
      FValues = std::make_shared<TSingleArray>();
    else if (FValues.use_count() > 1)
      FValues = std::make_shared<TSingleArray>(*FValues);
    return *FValues;
  }

  std::shared_ptr<TSingleArray> FValues;
};

}  // namespace vx
