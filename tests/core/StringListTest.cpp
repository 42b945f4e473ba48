#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/uAnsiStringList.h"

using namespace vx;

namespace {
std::vector<std::string> Items(const TAnsiStringList& l) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < l.Count(); ++i) out.push_back(l.AnsiStringListGet(i));
  return out;
}
using V = std::vector<std::string>;
}  // namespace

TEST(StringList, SortedAddKeepsOneOfEach) {
  TAnsiStringList l;
  l.SetSorted(true);
  int tag1 = 0, tag2 = 0;
  EXPECT_EQ(l.AddObject("b", &tag1), 0);
  EXPECT_EQ(l.Add("a"), 0);
  EXPECT_EQ(l.AddObject("b", &tag2), 1);
  EXPECT_EQ(Items(l), (V{"a", "b"}));
  EXPECT_EQ(l.AnsiStringListGetObject(1), &tag1);  // the duplicate's object is not attached
}

TEST(StringList, OrderIsCaseFoldedThenBytes) {
  TAnsiStringList l;
  for (const char* s : {"b", "B", "a", "A", "_", "ab", "Z", "\xe9", ""}) l.Add(s);
  l.Sort();
  // Letters fold to lower case, so "_" (0x5F) sorts before them.
  EXPECT_EQ(Items(l), (V{"", "_", "A", "a", "ab", "B", "b", "Z", "\xe9"}));
  EXPECT_LT(AnsiStringListCompare("A", "a"), 0);
  EXPECT_EQ(AnsiStringListCompare("abc", "abc"), 0);
  EXPECT_NE(AnsiStringListCompare("abc", "ABC"), 0);  // only identical strings are equal
}

TEST(StringList, FindGivesMatchOrInsertionPoint) {
  TAnsiStringList l;
  l.SetSorted(true);
  for (const char* s : {"10", "30", "20", "50"}) l.Add(s);
  int32_t index = -1;
  EXPECT_TRUE(l.AnsiStringListFind("30", index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(l.AnsiStringListFind("40", index));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(l.AnsiStringListFind("00", index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(l.AnsiStringListFind("99", index));
  EXPECT_EQ(index, 4);
  EXPECT_EQ(l.IndexOf("50"), 3);
  EXPECT_EQ(l.IndexOf("5"), -1);
}

TEST(StringList, SortMatchesReferenceAndKeepsObjectsWithStrings) {
  std::mt19937 rng(11);
  for (int n : {2, 3, 17, 100, 1000}) {
    TAnsiStringList l;
    std::vector<std::string> ref;
    std::vector<int> tags(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      std::string s = IntToStr10(static_cast<int64_t>(rng() % 50));  // many equal keys
      tags[static_cast<size_t>(i)] = static_cast<int>(rng() % 50);
      s = IntToStr10(tags[static_cast<size_t>(i)]);
      l.AddObject(s, &tags[static_cast<size_t>(i)]);
      ref.push_back(s);
    }
    l.Sort();
    std::sort(ref.begin(), ref.end());
    EXPECT_EQ(Items(l), ref) << n;
    for (int32_t i = 0; i < l.Count(); ++i)
      EXPECT_EQ(IntToStr10(*static_cast<int*>(l.AnsiStringListGetObject(i))), l.AnsiStringListGet(i));
  }
}

TEST(StringList, SortOfAdversarialOrderStaysCorrect) {
  // Sorted, reversed and organ-pipe orders, plus a large all-equal run.
  const int n = 20000;
  std::vector<std::vector<std::string>> orders(4);
  for (int i = 0; i < n; ++i) {
    orders[0].push_back(IntToStr10(i));
    orders[1].push_back(IntToStr10(n - i));
    orders[2].push_back(IntToStr10(i < n / 2 ? i : n - i));
    orders[3].push_back(IntToStr10(0));
  }
  for (auto& order : orders) {
    TAnsiStringList l;
    for (auto& s : order) l.Add(s);
    l.Sort();
    std::sort(order.begin(), order.end());
    EXPECT_EQ(Items(l), order);
  }
}

TEST(StringList, TextBothWays) {
  TAnsiStringList l;
  struct Case { std::string text; V items; };
  for (const auto& c : {Case{"x\r\ny\nz", {"x", "y", "z"}}, {"x\r\n", {"x"}}, {"", {""}},
                        {std::string("ab\0cd", 5), {"ab"}}, {"a\r\rb", {"a", "", "b"}},
                        {"\n", {""}}, {"a\n\r", {"a", ""}}}) {
    l.SetText(c.text);
    EXPECT_EQ(Items(l), c.items);
  }
  l.Clear();
  l.Add("a");
  l.Add("");
  EXPECT_EQ(l.Text(), "a\r\n\r\n");
  TMemoryStream ms;
  l.AnsiStringListSaveToStream(ms);
  EXPECT_EQ(ms.View(), "a\r\n\r\n");
  l.Clear();
  EXPECT_EQ(l.Text(), "");
}

TEST(StringList, NamesAndValues) {
  TAnsiStringList l;
  l.Add("Width");
  l.Add("Width=1728");
  l.Add("K=-1=x");
  EXPECT_EQ(l.AnsiStringListIndexOfName("Width"), 1);
  EXPECT_EQ(l.AnsiStringListGetValue("Width"), "1728");
  EXPECT_EQ(l.AnsiStringListGetValue("K"), "-1=x");
  EXPECT_EQ(l.AnsiStringListGetValue("Height"), "");
  TAnsiStringList only;
  only.Add("Width");
  EXPECT_EQ(only.AnsiStringListGetValue("Width"), "");
}

TEST(StringList, OutOfRangeIndexesChangeNothing) {
  TAnsiStringList l;
  l.Add("a");
  l.Add("b");
  l.Delete(l.Count());
  l.Delete(-1);
  l.AnsiStringListPut(-1, "x");
  l.AnsiStringListPut(2, "x");
  l.AnsiStringListPutObject(5, &l);
  l.Insert(3, "x");
  l.Insert(-1, "x");
  EXPECT_EQ(Items(l), (V{"a", "b"}));
  EXPECT_EQ(l.AnsiStringListGetObject(7), nullptr);
  EXPECT_EQ(l.AnsiStringListGet(7), "");
  l.Insert(2, "c");
  l.Insert(0, "z");
  l.Delete(1);
  EXPECT_EQ(Items(l), (V{"z", "b", "c"}));
  EXPECT_EQ(l.IndexOfObject(nullptr), 0);
  EXPECT_EQ(l.IndexOfObject(&l), -1);
}

TEST(StringList, InsertIntoSortedListDoesNotResort) {
  TAnsiStringList l;
  l.SetSorted(true);
  l.Add("a");
  l.Add("c");
  l.Insert(0, "z");
  EXPECT_EQ(Items(l), (V{"z", "a", "c"}));
  l.SetSorted(false);
  EXPECT_EQ(Items(l), (V{"z", "a", "c"}));
  l.SetSorted(true);
  EXPECT_EQ(Items(l), (V{"a", "c", "z"}));
}

TEST(StringList, GrowthSteps) {
  TAnsiStringList l;
  std::vector<int32_t> caps;
  for (int i = 0; i < 200; ++i) {
    l.Add("x");
    if (caps.empty() || caps.back() != l.Capacity()) caps.push_back(l.Capacity());
  }
  EXPECT_EQ(caps, (std::vector<int32_t>{4, 8, 12, 28, 44, 60, 76, 95, 118, 147, 183, 228}));
  l.Clear();
  EXPECT_EQ(l.Capacity(), 0);
  EXPECT_EQ(l.Count(), 0);
}

TEST(StringList, AddStringsCopiesInOrderIncludingItself) {
  TAnsiStringList a, b;
  int tag = 0;
  a.AddObject("1", &tag);
  a.Add("2");
  b.Add("0");
  b.AddStrings(a);
  EXPECT_EQ(Items(b), (V{"0", "1", "2"}));
  EXPECT_EQ(b.AnsiStringListGetObject(1), &tag);
  b.AddStrings(b);
  EXPECT_EQ(Items(b), (V{"0", "1", "2", "0", "1", "2"}));
}
