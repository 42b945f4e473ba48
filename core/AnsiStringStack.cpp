#include "core/uAnsiStringStack.h"

#include <utility>
#include <vector>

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

namespace {

constexpr size_t kKeptStorages = 8;
constexpr size_t kKeptEntryBytes = 64;

std::vector<TAnsiStringArray>& KeptStorages() {
  thread_local std::vector<TAnsiStringArray> kept;
  return kept;
}

}  // namespace

void AnsiStringStackTake(TAnsiStringStack& Stack, int32_t N) {
  std::vector<TAnsiStringArray>& kept = KeptStorages();
  for (size_t i = kept.size(); i-- > 0;) {
    if (kept[i].size() != static_cast<size_t>(N)) continue;
    Stack.Entries = std::move(kept[i]);
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
    Stack.Count = 0;
    Stack.Capacity = N;
    Stack.InitialLength = N;
    return;
  }
  AnsiStringStackInit(Stack, N);
}

void AnsiStringStackGiveBack(TAnsiStringStack& Stack) {
  std::vector<TAnsiStringArray>& kept = KeptStorages();
  const bool keep = Stack.Capacity > 0 && Stack.Capacity == Stack.InitialLength &&
                    Stack.Entries.size() == static_cast<size_t>(Stack.Capacity) && kept.size() < kKeptStorages;
  Stack.Count = 0;
  if (!keep) return;
  for (AnsiString& e : Stack.Entries) {
    if (e.capacity() > kKeptEntryBytes) AnsiString().swap(e);
    else e.clear();
  }
  kept.push_back(std::move(Stack.Entries));
  Stack.Entries.clear();
  Stack.Capacity = 0;
}

}  // namespace vx
