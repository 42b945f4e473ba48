#include "core/uSingleStack.h"

#include "core/StackGrowth.h"

namespace vx {

void SingleStackInit(TSingleStack& Stack, int32_t N) { InitOperandStack(Stack, N); }

void SingleStackPush(TSingleStack& Stack, float Value) { PushOperandStack(Stack, Value); }

float SingleStackPop(TSingleStack& Stack) {
  if (Stack.Count <= 0) return 0.0f;
  return Stack.Entries[static_cast<size_t>(--Stack.Count)];
}

void SingleStackDrop(TSingleStack& Stack) {
  if (Stack.Count > 0) --Stack.Count;
}

}  // namespace vx
