// Stops file-driven recursion of content walks and scans: an object already in progress further
// up cannot be entered again, and nesting ends at a fixed depth. One guard serves a rasterizer
// and every rasterizer it starts for the same page.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vx {

class TWalkGuard {
 public:
  // Each form counts twice (the object and its content), so 64 forms can nest.
  static constexpr int32_t MaxDepth = 128;

  // Held while the entered object is in progress; empty when the entry was refused.
  class TEntry {
   public:
    TEntry() = default;
    TEntry(TEntry&& Other) noexcept : FGuard(Other.FGuard) { Other.FGuard = nullptr; }
    TEntry& operator=(TEntry&&) = delete;
    ~TEntry() {
      if (FGuard) FGuard->FInProgress.pop_back();
    }
    explicit operator bool() const { return FGuard != nullptr; }

   private:
    friend class TWalkGuard;
    explicit TEntry(TWalkGuard* Guard) : FGuard(Guard) {}
    TWalkGuard* FGuard = nullptr;
  };

  // Enters Key (nil counts the depth only). Refused when Key is already in progress or the
  // nesting has reached MaxDepth. Entries end in the reverse order of their start.
  TEntry Enter(const void* Key) {
    if (Depth() >= MaxDepth || InProgress(Key)) return TEntry();
    FInProgress.push_back(Key);
    return TEntry(this);
  }
  bool InProgress(const void* Key) const {
    return Key && std::find(FInProgress.begin(), FInProgress.end(), Key) != FInProgress.end();
  }
  int32_t Depth() const { return static_cast<int32_t>(FInProgress.size()); }

 private:
  std::vector<const void*> FInProgress;
};

}  // namespace vx
