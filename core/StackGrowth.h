// Initialisation and growth shared by the operand stacks (records with Entries, Count, Capacity
// and InitialLength).
#pragma once

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace vx {

// Capacity after growing a full stack: Capacity + Round(Capacity × 1.1 + InitialLength), in extended
// precision with halves to even; at least one more entry, so a stack made with 0 still grows.
inline int32_t GrownStackCapacity(int32_t Capacity, int32_t InitialLength) {
  long double step = std::nearbyint(static_cast<long double>(Capacity) * 1.1L + InitialLength);
  if (step < 1) step = 1;
  long double target = static_cast<long double>(Capacity) + step;
  if (target > INT32_MAX) {
    if (Capacity == INT32_MAX) throw std::length_error("operand stack is full");
    return INT32_MAX;
  }
  return static_cast<int32_t>(target);
}

template <class Stack>
void InitOperandStack(Stack& S, int32_t N) {
  if (N < 0) N = 0;
  S.Entries.clear();
  S.Entries.resize(static_cast<size_t>(N));
  S.Count = 0;
  S.Capacity = N;
  S.InitialLength = N;
}

template <class Stack, class Value>
void PushOperandStack(Stack& S, Value&& V) {
  if (S.Count >= S.Capacity) {
    S.Capacity = GrownStackCapacity(S.Capacity, S.InitialLength);
    S.Entries.resize(static_cast<size_t>(S.Capacity));
  }
  S.Entries[static_cast<size_t>(S.Count++)] = std::forward<Value>(V);
}

}  // namespace vx
