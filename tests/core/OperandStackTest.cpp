/*
 * Exercises two growing stacks, one of strings and one of singles, that are plain structs worked
 * on by free functions. Count marks the used part of Entries, Capacity is the size of Entries, and
 * InitialLength feeds the growth rule and survives clearing. The tests pin exact capacities, the
 * results of popping an empty stack, and the hand-over of storage from a finished stack to the
 * next through the give-back and take calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/uAnsiStringStack.h"
#include "core/uSingleStack.h"

using namespace vx;

namespace {
// Records the starting capacity and each new one while pushing. It also checks after each push
// that Entries is as long as Capacity, so the slots above Count really exist.
template <class Stack, class Push>
std::vector<int32_t> GrowthSequence(Stack& s, int pushes, Push push) {
  std::vector<int32_t> caps{s.Capacity};
  for (int i = 0; i < pushes; ++i) {
    push(s, i);
    if (caps.back() != s.Capacity) caps.push_back(s.Capacity);
    EXPECT_EQ(static_cast<int32_t>(s.Entries.size()), s.Capacity);
  }
  return caps;
}
void PushString(TAnsiStringStack& s, int i) { AnsiStringStackPush(s, std::to_string(i)); }
void PushSingle(TSingleStack& s, int i) { SingleStackPush(s, static_cast<float>(i)); }
}  // namespace

// Growth adds Round(1.1 * Capacity + InitialLength). From 1 with initial length 1 this gives 1 + 2
// = 3, then 3 + 4 = 7, then 7 + 9 = 16. The 311th push is the one that overflows 310 and leads to
// 751.
TEST(OperandStack, GrowthSequencesAreExact) {
  TAnsiStringStack s;
  AnsiStringStackInit(s, 1);
  EXPECT_EQ(GrowthSequence(s, 16, PushString), (std::vector<int32_t>{1, 3, 7, 16}));
  AnsiStringStackInit(s, 100);
  EXPECT_EQ(GrowthSequence(s, 311, PushString), (std::vector<int32_t>{100, 310, 751}));
  TSingleStack f;
  SingleStackInit(f, 1);
  EXPECT_EQ(GrowthSequence(f, 16, PushSingle), (std::vector<int32_t>{1, 3, 7, 16}));
  SingleStackInit(f, 100);
  EXPECT_EQ(GrowthSequence(f, 311, PushSingle), (std::vector<int32_t>{100, 310, 751}));
}

// With capacity and initial length both 0 the growth rule yields 0, so the first step has to be at
// least one entry.
TEST(OperandStack, CapacityZeroStillGrows) {
  TAnsiStringStack s;
  AnsiStringStackInit(s, 0);
  EXPECT_EQ(GrowthSequence(s, 8, PushString), (std::vector<int32_t>{0, 1, 2, 4, 8}));
  EXPECT_EQ(AnsiStringStackPop(s), "7");
  TSingleStack f;  // never initialised
  EXPECT_EQ(GrowthSequence(f, 3, PushSingle), (std::vector<int32_t>{0, 1, 2, 4}));
  EXPECT_EQ(SingleStackPop(f), 2.0f);
}

TEST(OperandStack, ClearedStackRegrowsToInitialLength) {
  TAnsiStringStack s;
  AnsiStringStackInit(s, 5);
  for (int i = 0; i < 7; ++i) PushString(s, i);
  EXPECT_EQ(s.Capacity, 15);  // 5 + Round(10.5): halves go to even
  AnsiStringStackClear(s);
  EXPECT_EQ(s.Capacity, 0);
  EXPECT_TRUE(s.Entries.empty());
  PushString(s, 1);
  EXPECT_EQ(s.Capacity, 5);
  // Emptied by dropping, the stack still has its 5 slots, and clearing it then leaves them in
  // place. Clearing with entries present, as above, releases the storage.
  AnsiStringStackDrop(s);
  AnsiStringStackClear(s);  // empty: nothing happens
  EXPECT_EQ(s.Capacity, 5);
}

TEST(OperandStack, PopDropIndexOfPack) {
  TAnsiStringStack s;
  AnsiStringStackInit(s, 4);
  EXPECT_EQ(AnsiStringStackPop(s), "");
  EXPECT_EQ(AnsiStringStackPopSingle(s), 0.0f);
  AnsiStringStackDrop(s);
  EXPECT_EQ(s.Count, 0);
  for (const char* t : {"1.5", "x", "1.5", "2"}) AnsiStringStackPush(s, t);
  EXPECT_EQ(AnsiStringStackIndexOf(s, "1.5"), 0);
  EXPECT_EQ(AnsiStringStackIndexOf(s, "X"), -1);
  AnsiStringStackDrop(s);
  EXPECT_EQ(AnsiStringStackIndexOf(s, "2"), -1);  // dropped entries are not searched
  // The stack now holds "1.5", "x", "1.5", so the next two pops take the upper "1.5" and then the
  // "x".
  EXPECT_EQ(AnsiStringStackPopSingle(s), 1.5f);
  EXPECT_EQ(AnsiStringStackPopSingle(s), 0.0f);  // "x" is not a number
  EXPECT_EQ(s.Capacity, 4);  // popping never shrinks
  // One entry is left, and packing cuts the capacity down to that count.
  AnsiStringStackPack(s);
  EXPECT_EQ(s.Capacity, 1);
  EXPECT_EQ(s.Entries.size(), 1u);
  AnsiStringStackPush(s, "y");
  EXPECT_EQ(s.Capacity, 6);  // 1 + Round(1.1 + 4)

  TSingleStack f;
  SingleStackInit(f, 2);
  EXPECT_EQ(SingleStackPop(f), 0.0f);
  SingleStackDrop(f);
  SingleStackPush(f, 3);
  SingleStackPush(f, 4);
  SingleStackDrop(f);
  EXPECT_EQ(SingleStackPop(f), 3.0f);
  EXPECT_EQ(f.Count, 0);
}

TEST(OperandStack, StorageGivenBackComesBackEmpty) {
  // A walk that ends with operands left and a long entry: the next walk on its storage starts
  // empty, with the initial capacity, and the long entry's memory is not kept.
  TAnsiStringStack first;
  AnsiStringStackTake(first, 7);
  for (int i = 0; i < 5; ++i) AnsiStringStackPush(first, std::to_string(i));
  first.Entries[1] = std::string(5000, 'x');
  // The address identifies the buffer, so comparing it later proves that the storage was reused
  // and not allocated again.
  const std::string* storage = first.Entries.data();
  AnsiStringStackGiveBack(first);
  EXPECT_EQ(first.Count, 0);
  EXPECT_EQ(first.Capacity, 0);

  TAnsiStringStack next;
  AnsiStringStackTake(next, 7);
  EXPECT_EQ(next.Entries.data(), storage);
  EXPECT_EQ(next.Count, 0);
  EXPECT_EQ(next.Capacity, 7);
  EXPECT_EQ(next.InitialLength, 7);
  ASSERT_EQ(next.Entries.size(), 7u);
  for (const std::string& e : next.Entries) EXPECT_TRUE(e.empty());
  EXPECT_LT(next.Entries[1].capacity(), 5000u);
  EXPECT_EQ(AnsiStringStackPop(next), "");

  // Storage of another size, or of a stack that grew, is not handed out for this one.
  for (int i = 0; i < 9; ++i) AnsiStringStackPush(next, "g");
  // The eighth push took this stack from 7 to 22 slots, so its storage no longer fits a request
  // for 7.
  AnsiStringStackGiveBack(next);
  TAnsiStringStack small;
  AnsiStringStackTake(small, 3);
  EXPECT_EQ(small.Entries.size(), 3u);
  TAnsiStringStack again;
  AnsiStringStackTake(again, 7);
  EXPECT_EQ(again.Entries.size(), 7u);
  for (const std::string& e : again.Entries) EXPECT_TRUE(e.empty());
}
