#include "core/uSingleStack.h"

#include "core/StackGrowth.h"

namespace vx {

void SingleStackInit(TSingleStack& Stack, int32_t N) {
  if (N < 0) N = 0;
  Stack.Entries.assign(static_cast<size_t>(N), 0.0f);
  Stack.Count = 0;
  Stack.Capacity = N;
  Stack.InitialLength = N;
}

void SingleStackPush(TSingleStack& Stack, float Value) {
  if (Stack.Count >= Stack.Capacity) {
    Stack.Capacity = GrownStackCapacity(Stack.Capacity, Stack.InitialLength);
    Stack.Entries.resize(static_cast<size_t>(Stack.Capacity));
  }
  Stack.Entries[static_cast<size_t>(Stack.Count++)] = Value;
}

float SingleStackPop(TSingleStack& Stack) {
  if (Stack.Count <= 0) return 0.0f;
  return Stack.Entries[static_cast<size_t>(--Stack.Count)];
}

void SingleStackDrop(TSingleStack& Stack) {
  if (Stack.Count > 0) --Stack.Count;
}

}  // namespace vx
