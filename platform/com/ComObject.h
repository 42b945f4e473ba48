// Reference counting for the layer's COM objects.
#pragma once

#include <atomic>

#include <vexlarion/vxl_oleaut.h>

#include "platform/Guid.h"
#include "platform/com/ForeignCall.h"

namespace vx::com {

// Counts references; the object deletes itself at zero. Derived classes answer AddRef and
// Release with these.
class TRefCounted {
 public:
  virtual ~TRefCounted() = default;
  ULONG AddRefCount() { return ++FRefs; }
  ULONG ReleaseCount() {
    const ULONG n = --FRefs;
    if (n == 0) delete this;
    return n;
  }

 private:
  std::atomic<ULONG> FRefs{1};
};

// Releases an interface pointer on scope exit.
template <class I>
class TComPtr {
 public:
  TComPtr() = default;
  explicit TComPtr(I* p) : FPtr(p) {}
  // The object may be a host's (a C struct with a function table).
  VX_FOREIGN_COM_CALL ~TComPtr() {
    if (FPtr) FPtr->Release();
  }
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;
  I* Get() const { return FPtr; }
  I* operator->() const { return FPtr; }
  I** Out() { return &FPtr; }
  I* Detach() {
    I* p = FPtr;
    FPtr = nullptr;
    return p;
  }

 private:
  I* FPtr = nullptr;
};

}  // namespace vx::com
