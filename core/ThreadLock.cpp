// The registry of named process-wide locks.
#include "core/CodePage.h"
#include "core/uGlobals.h"

namespace vx {
namespace {

inline char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

int CompareNames(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = FoldAscii(a[i]), y = FoldAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

TRTLCSSemaphore& TRTLCSCollection::Register(std::u16string_view LockSection) {
  std::lock_guard<std::mutex> guard(FGuard);
  auto at = FList.begin();
  for (; at != FList.end(); ++at) {
    int c = CompareNames((*at)->Name(), LockSection);
    if (c == 0) return **at;
    if (c > 0) break;
  }
  at = FList.insert(at, std::make_unique<TRTLCSCollectionItem>(std::u16string(LockSection)));
  return **at;
}

int32_t TRTLCSCollection::Count() const {
  std::lock_guard<std::mutex> guard(FGuard);
  return static_cast<int32_t>(FList.size());
}

TRTLCSCollection& LockRegistry() {
  static TRTLCSCollection registry;
  return registry;
}

std::unique_ptr<TThreadLock> TThreadLock::Lock(std::u16string_view LockSection) {
  TRTLCSSemaphore& section = LockRegistry().Register(LockSection);
  section.Lock();
  return std::unique_ptr<TThreadLock>(new TThreadLock(section));
}

std::unique_ptr<TThreadLock> TThreadLock::Lock(std::string_view LockSection) {
  return Lock(AnsiToUtf16(LockSection));
}

bool TThreadLock::TryLock(std::u16string_view LockSection, std::unique_ptr<TThreadLock>& Lock) {
  TRTLCSSemaphore& section = LockRegistry().Register(LockSection);
  if (!section.TryLock()) return false;
  Lock.reset(new TThreadLock(section));
  return true;
}

bool TThreadLock::TryLock(std::string_view LockSection, std::unique_ptr<TThreadLock>& Lock) {
  return TryLock(AnsiToUtf16(LockSection), Lock);
}

}  // namespace vx
