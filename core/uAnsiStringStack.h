// The growable operand stack of byte strings.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/uGlobals.h"

namespace vx {

struct TAnsiStringStack {
  TAnsiStringArray Entries;   // Capacity entries; the top is Entries[Count - 1]
  int32_t Count = 0;
  int32_t Capacity = 0;
  int32_t InitialLength = 0;  // the size given at initialisation, also the fixed part of each growth
};

void AnsiStringStackInit(TAnsiStringStack& Stack, int32_t N);
void AnsiStringStackPush(TAnsiStringStack& Stack, AnsiString S);
// The top string, removed; "" when the stack is empty.
AnsiString AnsiStringStackPop(TAnsiStringStack& Stack);
// The popped text as a number; 0.0 for an empty stack or a text that is not a number.
float AnsiStringStackPopSingle(TAnsiStringStack& Stack);
void AnsiStringStackDrop(TAnsiStringStack& Stack);
// Index (from the bottom, 0) of the first entry equal to S byte for byte; -1 when none.
int32_t AnsiStringStackIndexOf(const TAnsiStringStack& Stack, std::string_view S);
// Capacity becomes Count.
void AnsiStringStackPack(TAnsiStringStack& Stack);
// When not empty: Count 0 and the array released.
void AnsiStringStackClear(TAnsiStringStack& Stack);
// AnsiStringStackInit, on the storage of a stack given back on this thread when one of N
// entries is kept: walks that start and end by the thousand (glyph procedures) reuse it.
void AnsiStringStackTake(TAnsiStringStack& Stack, int32_t N);
// Leaves Stack empty, keeping its storage for AnsiStringStackTake when it never grew (a few
// per thread; long entries give their memory back).
void AnsiStringStackGiveBack(TAnsiStringStack& Stack);

}  // namespace vx
