#include <algorithm>
#include <utility>

#include "render/uTokenizer.h"

namespace vx {

namespace {

// Pushes a copy of Item, reusing the storage of a free entry when there is one.
void PushCopy(TAnsiStringStack& Stack, std::string_view Item) {
  if (Stack.Count < Stack.Capacity) {
    Stack.Entries[static_cast<size_t>(Stack.Count)].assign(Item);
    ++Stack.Count;
  } else {
    AnsiStringStackPush(Stack, AnsiString(Item));
  }
}

}  // namespace

void TTokenizer::PushOperand(std::string_view Item) {
  if (FStack.Count >= MaxOperands) {
    // Keep the newer half: operators only ever read from the top.
    const int32_t keep = FStack.Count / 2;
    auto first = FStack.Entries.begin();
    std::move(first + (FStack.Count - keep), first + FStack.Count, first);
    for (int32_t i = keep; i < FStack.Count; ++i) FStack.Entries[static_cast<size_t>(i)].clear();
    FStack.Count = keep;
    if (!FStackTrimReported) {
      FStackTrimReported = true;
      ShowError("Too many operands in content stream: older operands dropped");
    }
  }
  PushCopy(FStack, Item);
}

void TTokenizer::PushLastToken() {
  if (!FLastToken.empty()) PushOperand(FLastToken);
}

void TTokenizer::PushAnsiString(std::string_view Item) { PushOperand(Item); }

AnsiString TTokenizer::PopAnsiString() { return AnsiStringStackPop(FStack); }

float TTokenizer::PopSingle() {
  if (FStack.Count <= 0) return 0.0f;
  // Converted where it lies, so the entry keeps its storage for the next push.
  float v = PDFStrToFloat(FStack.Entries[static_cast<size_t>(FStack.Count - 1)]);
  AnsiStringStackDrop(FStack);
  return v;
}

void TTokenizer::PopNull() { AnsiStringStackDrop(FStack); }

void TTokenizer::PopNull(int32_t Count) {
  for (int32_t i = 0; i < Count && FStack.Count > 0; ++i) AnsiStringStackDrop(FStack);
}

TPDFMatrix TTokenizer::PopMatrix() {
  TPDFMatrix m;
  m.f = PopSingle();
  m.e = PopSingle();
  m.d = PopSingle();
  m.c = PopSingle();
  m.b = PopSingle();
  m.a = PopSingle();
  return m;
}

void TTokenizer::LoadArray(TAnsiStringStack& Result) {
  for (int32_t i = 0; i < Result.Count; ++i) Result.Entries[static_cast<size_t>(i)].clear();
  Result.Count = 0;
  bool reported = false;
  for (;;) {
    std::string_view token = NextToken();
    if (token.empty() || token == "]") break;
    if (Result.Count >= MaxOperands) {
      if (!reported) {
        reported = true;
        ShowError("Too many elements in content array: the rest dropped");
      }
      continue;
    }
    PushCopy(Result, token);
  }
}

TAnsiStringStack TTokenizer::LoadArray() {
  TAnsiStringStack result;
  AnsiStringStackInit(result, ArrayCapacity);
  LoadArray(result);
  AnsiStringStackPack(result);
  return result;
}

}  // namespace vx
