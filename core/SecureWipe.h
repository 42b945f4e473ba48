// Wiping of key material and passwords before their memory is released.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace vx {

// Zeroes n bytes at p in a way the optimiser may not drop.
inline void SecureWipe(void* p, size_t n) {
  if (p != nullptr && n > 0) explicit_bzero(p, n);
}

// Zeroes the whole buffer of s (its capacity, not only its length) and empties it.
inline void SecureWipe(std::string& s) {
  s.resize(s.capacity());
  SecureWipe(s.data(), s.size());
  s.clear();
}

// A byte string that wipes its buffer when it is destroyed or replaced.
// Holds keys and passwords; copies are deliberate (each copy wipes itself).
class TSecretString {
 public:
  TSecretString() = default;
  explicit TSecretString(std::string&& s) : value_(std::move(s)) { SecureWipe(s); }
  explicit TSecretString(std::string_view s) : value_(s) {}
  explicit TSecretString(const char* s) : value_(s) {}
  TSecretString(const TSecretString& o) : value_(o.value_) {}
  TSecretString(TSecretString&& o) noexcept : value_(std::move(o.value_)) { SecureWipe(o.value_); }
  TSecretString& operator=(const TSecretString& o) {
    if (this != &o) Assign(o.value_);
    return *this;
  }
  TSecretString& operator=(TSecretString&& o) noexcept {
    if (this != &o) {
      SecureWipe(value_);
      value_.swap(o.value_);
      SecureWipe(o.value_);
    }
    return *this;
  }
  ~TSecretString() { SecureWipe(value_); }

  // Replaces the value; the old buffer is wiped first.
  void Assign(std::string_view s) {
    SecureWipe(value_);
    value_.assign(s);
  }
  void Clear() { SecureWipe(value_); }

  const std::string& Str() const { return value_; }
  std::string_view View() const { return value_; }
  size_t Size() const { return value_.size(); }
  bool Empty() const { return value_.empty(); }

 private:
  std::string value_;
};

}  // namespace vx
