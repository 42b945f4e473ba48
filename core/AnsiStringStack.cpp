#include "core/uAnsiStringStack.h"

#include <utility>

#include "core/StackGrowth.h"

namespace vx {

void AnsiStringStackInit(TAnsiStringStack& Stack, int32_t N) { InitOperandStack(Stack, N); }

void AnsiStringStackPush(TAnsiStringStack& Stack, AnsiString S) { PushOperandStack(Stack, std::move(S)); }

AnsiString AnsiStringStackPop(TAnsiStringStack& Stack) {
  if (Stack.Count <= 0) return {};
  AnsiString& top = Stack.Entries[static_cast<size_t>(--Stack.Count)];
  AnsiString out = std::move(top);
  top.clear();
  return out;
}

float AnsiStringStackPopSingle(TAnsiStringStack& Stack) { return PDFStrToFloat(AnsiStringStackPop(Stack)); }

void AnsiStringStackDrop(TAnsiStringStack& Stack) {
  if (Stack.Count <= 0) return;
  Stack.Entries[static_cast<size_t>(--Stack.Count)].clear();
}

int32_t AnsiStringStackIndexOf(const TAnsiStringStack& Stack, std::string_view S) {
  for (int32_t i = 0; i < Stack.Count; ++i)
    if (Stack.Entries[static_cast<size_t>(i)] == S) return i;
  return -1;
}

void AnsiStringStackPack(TAnsiStringStack& Stack) {
  Stack.Capacity = Stack.Count;
  Stack.Entries.resize(static_cast<size_t>(Stack.Count));
  Stack.Entries.shrink_to_fit();
}

void AnsiStringStackClear(TAnsiStringStack& Stack) {
  if (Stack.Count <= 0) return;
  Stack.Count = 0;
  AnsiStringStackPack(Stack);
}

}  // namespace vx
