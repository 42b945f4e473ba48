// A list of byte strings, each with an attached object that the list does not own; optionally
// sorted. Indices count from 0.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/uGlobals.h"
#include "platform/Streams.h"

namespace vx {

struct TAnsiStringItem {
  AnsiString FString;
  void* FObject = nullptr;  // not owned, never freed by the list
};

// The order of the list: ASCII letters case-folded first, then the raw bytes (unsigned), so that
// only identical strings compare equal. Negative, zero or positive.
int AnsiStringListCompare(std::string_view S1, std::string_view S2);

class TAnsiStringList {
 public:
  TAnsiStringList() = default;
  virtual ~TAnsiStringList() = default;
  TAnsiStringList(const TAnsiStringList&) = delete;
  TAnsiStringList& operator=(const TAnsiStringList&) = delete;

  int32_t Add(std::string_view S) { return AddObject(S, nullptr); }
  // Unsorted: appends. Sorted: the index of an equal string if present (nothing added, AObject not
  // attached), otherwise inserted in order.
  int32_t AddObject(std::string_view S, void* AObject);
  void AddStrings(const TAnsiStringList& Strings);
  // Releases every string and the item array (Capacity 0).
  void Clear();
  // Ignored outside 0..Count-1.
  void Delete(int32_t Index);
  // Ignored unless 0 <= Index <= Count; a sorted list is not re-sorted.
  void Insert(int32_t Index, std::string_view S) { AnsiStringListInsertObject(Index, S, nullptr); }
  void AnsiStringListInsertObject(int32_t Index, std::string_view S, void* AObject);

  // The string of an item; an empty string outside 0..Count-1.
  const AnsiString& AnsiStringListGet(int32_t Index) const;
  // Null outside 0..Count-1.
  void* AnsiStringListGetObject(int32_t Index) const;
  // Ignored outside 0..Count-1.
  void AnsiStringListPut(int32_t Index, std::string_view S);
  void AnsiStringListPutObject(int32_t Index, void* AObject);

  int32_t IndexOf(std::string_view S) const;
  int32_t IndexOfObject(const void* AObject) const;
  // The first item with a '=' whose text before it equals Name; -1 when none.
  int32_t AnsiStringListIndexOfName(std::string_view Name) const;
  // The text after "Name=" of that item, or "".
  AnsiString AnsiStringListGetValue(std::string_view Name) const;

  // Binary search of a sorted list: true on a match; Index is the match or the insertion point.
  bool AnsiStringListFind(std::string_view S, int32_t& Index) const;
  void Sort();

  // Every string followed by CR LF.
  AnsiString Text() const;
  // Clears, then adds the lines of Value (CR, LF or CR LF end a line; NUL ends the text).
  void SetText(std::string_view Value);
  void AnsiStringListSaveToStream(TStream& Stream) const;

  bool Sorted() const { return FSorted; }
  // True sorts an unsorted list; False only clears the flag.
  void SetSorted(bool Value);
  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return FCapacity; }

 private:
  void AnsiStringListGrow();
  void AnsiStringListSetCapacity(int32_t NewCapacity);
  void AnsiStringListQuickSort(int32_t L, int32_t R, int depthBudget);
  void HeapSortRange(int32_t L, int32_t R);
  int Compare(int32_t I, int32_t J) const;

  std::vector<TAnsiStringItem> FList;  // FCapacity items, FCount in use
  int32_t FCount = 0;
  int32_t FCapacity = 0;
  bool FSorted = false;
};

}  // namespace vx
