// The growable operand stack of single-precision floats.
#pragma once

#include <cstdint>

#include "core/uGlobals.h"

namespace vx {

struct TSingleStack {
  TSingleArray Entries;  // Capacity entries; the top is Entries[Count - 1]
  int32_t Count = 0;
  int32_t Capacity = 0;
  int32_t InitialLength = 0;
};

void SingleStackInit(TSingleStack& Stack, int32_t N);
void SingleStackPush(TSingleStack& Stack, float Value);
// The top value, removed; 0.0 when the stack is empty.
float SingleStackPop(TSingleStack& Stack);
void SingleStackDrop(TSingleStack& Stack);

}  // namespace vx
