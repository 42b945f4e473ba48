#include <algorithm>
#include <bit>
#include <stdexcept>
#include <utility>

#include "core/uAnsiStringList.h"

namespace vx {
namespace {

inline unsigned char FoldLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

const AnsiString kEmpty;

}  // namespace

int AnsiStringListCompare(std::string_view S1, std::string_view S2) {
  const size_t n = std::min(S1.size(), S2.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char a = FoldLower(static_cast<unsigned char>(S1[i]));
    unsigned char b = FoldLower(static_cast<unsigned char>(S2[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  if (S1.size() != S2.size()) return S1.size() < S2.size() ? -1 : 1;
  for (size_t i = 0; i < n; ++i) {
    unsigned char a = static_cast<unsigned char>(S1[i]), b = static_cast<unsigned char>(S2[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

int TAnsiStringList::Compare(int32_t I, int32_t J) const {
  return AnsiStringListCompare(FList[static_cast<size_t>(I)].FString, FList[static_cast<size_t>(J)].FString);
}

void TAnsiStringList::AnsiStringListSetCapacity(int32_t NewCapacity) {
  if (NewCapacity < FCount) NewCapacity = FCount;
  FList.resize(static_cast<size_t>(NewCapacity));
  FList.shrink_to_fit();
  FCapacity = NewCapacity;
}

void TAnsiStringList::AnsiStringListGrow() {
  int64_t delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
  int64_t target = std::min<int64_t>(int64_t(FCapacity) + delta, INT32_MAX);
  if (target <= FCapacity) throw std::length_error("TAnsiStringList: too many items");
  AnsiStringListSetCapacity(static_cast<int32_t>(target));
}

int32_t TAnsiStringList::AddObject(std::string_view S, void* AObject) {
  int32_t index = FCount;
  if (FSorted && AnsiStringListFind(S, index)) return index;
  AnsiStringListInsertObject(index, S, AObject);
  return index;
}

void TAnsiStringList::AddStrings(const TAnsiStringList& Strings) {
  if (&Strings == this) {  // adding a list to itself: take a snapshot first
    std::vector<TAnsiStringItem> copy(FList.begin(), FList.begin() + FCount);
    for (auto& item : copy) AddObject(item.FString, item.FObject);
    return;
  }
  for (int32_t i = 0; i < Strings.FCount; ++i)
    AddObject(Strings.FList[static_cast<size_t>(i)].FString, Strings.FList[static_cast<size_t>(i)].FObject);
}

void TAnsiStringList::Clear() {
  if (FCount == 0 && FCapacity == 0) return;
  FList.clear();
  FList.shrink_to_fit();
  FCount = 0;
  FCapacity = 0;
}

void TAnsiStringList::Delete(int32_t Index) {
  if (Index < 0 || Index >= FCount) return;
  auto first = FList.begin() + Index;
  std::move(first + 1, FList.begin() + FCount, first);
  --FCount;
  FList[static_cast<size_t>(FCount)] = TAnsiStringItem{};
}

void TAnsiStringList::AnsiStringListInsertObject(int32_t Index, std::string_view S, void* AObject) {
  if (Index < 0 || Index > FCount) return;
  if (FCount == FCapacity) AnsiStringListGrow();
  auto at = FList.begin() + Index;
  std::move_backward(at, FList.begin() + FCount, FList.begin() + FCount + 1);
  at->FString.assign(S);
  at->FObject = AObject;
  ++FCount;
}

const AnsiString& TAnsiStringList::AnsiStringListGet(int32_t Index) const {
  if (Index < 0 || Index >= FCount) return kEmpty;
  return FList[static_cast<size_t>(Index)].FString;
}

void* TAnsiStringList::AnsiStringListGetObject(int32_t Index) const {
  if (Index < 0 || Index >= FCount) return nullptr;
  return FList[static_cast<size_t>(Index)].FObject;
}

void TAnsiStringList::AnsiStringListPut(int32_t Index, std::string_view S) {
  if (Index < 0 || Index >= FCount) return;
  FList[static_cast<size_t>(Index)].FString.assign(S);
}

void TAnsiStringList::AnsiStringListPutObject(int32_t Index, void* AObject) {
  if (Index < 0 || Index >= FCount) return;
  FList[static_cast<size_t>(Index)].FObject = AObject;
}

int32_t TAnsiStringList::IndexOf(std::string_view S) const {
  if (FSorted) {
    int32_t index = 0;
    return AnsiStringListFind(S, index) ? index : -1;
  }
  for (int32_t i = 0; i < FCount; ++i)
    if (AnsiStringListCompare(FList[static_cast<size_t>(i)].FString, S) == 0) return i;
  return -1;
}

int32_t TAnsiStringList::IndexOfObject(const void* AObject) const {
  for (int32_t i = 0; i < FCount; ++i)
    if (FList[static_cast<size_t>(i)].FObject == AObject) return i;
  return -1;
}

int32_t TAnsiStringList::AnsiStringListIndexOfName(std::string_view Name) const {
  for (int32_t i = 0; i < FCount; ++i) {
    std::string_view s = FList[static_cast<size_t>(i)].FString;
    size_t eq = s.find('=');
    if (eq != std::string_view::npos && AnsiStringListCompare(s.substr(0, eq), Name) == 0) return i;
  }
  return -1;
}

AnsiString TAnsiStringList::AnsiStringListGetValue(std::string_view Name) const {
  int32_t i = AnsiStringListIndexOfName(Name);
  if (i < 0) return {};
  const AnsiString& s = FList[static_cast<size_t>(i)].FString;
  return s.substr(s.find('=') + 1);
}

bool TAnsiStringList::AnsiStringListFind(std::string_view S, int32_t& Index) const {
  bool found = false;
  int32_t l = 0, h = FCount - 1;
  while (l <= h) {
    int32_t i = l + (h - l) / 2;
    int c = AnsiStringListCompare(FList[static_cast<size_t>(i)].FString, S);
    if (c < 0) {
      l = i + 1;
    } else {
      h = i - 1;
      if (c == 0) {
        found = true;
        l = i;
      }
    }
  }
  Index = l;
  return found;
}

void TAnsiStringList::HeapSortRange(int32_t L, int32_t R) {
  auto less = [](const TAnsiStringItem& x, const TAnsiStringItem& y) {
    return AnsiStringListCompare(x.FString, y.FString) < 0;
  };
  std::make_heap(FList.begin() + L, FList.begin() + R + 1, less);
  std::sort_heap(FList.begin() + L, FList.begin() + R + 1, less);
}

// Hoare's quicksort with a moving pivot index. The smaller side recurses and the larger one loops,
// so the depth stays logarithmic; a range that exhausts its depth budget (input made to defeat the
// middle pivot) is finished by heap sort, so the time stays n log n.
void TAnsiStringList::AnsiStringListQuickSort(int32_t L, int32_t R, int depthBudget) {
  while (L < R) {
    if (depthBudget-- <= 0) {
      HeapSortRange(L, R);
      return;
    }
    int32_t i = L, j = R, p = L + (R - L) / 2;
    do {
      while (Compare(i, p) < 0) ++i;
      while (Compare(j, p) > 0) --j;
      if (i <= j) {
        if (i != j) std::swap(FList[static_cast<size_t>(i)], FList[static_cast<size_t>(j)]);
        if (p == i) p = j;
        else if (p == j) p = i;
        ++i;
        --j;
      }
    } while (i <= j);
    // Now L..J and I..R remain; sorting them in either order gives the same result.
    if (j - L < R - i) {
      if (L < j) AnsiStringListQuickSort(L, j, depthBudget);
      L = i;
    } else {
      if (i < R) AnsiStringListQuickSort(i, R, depthBudget);
      R = j;
    }
  }
}

void TAnsiStringList::Sort() {
  if (FCount <= 1) return;
  int budget = 2 * std::bit_width(static_cast<uint32_t>(FCount)) + 8;
  AnsiStringListQuickSort(0, FCount - 1, budget);
}

void TAnsiStringList::SetSorted(bool Value) {
  if (Value && !FSorted) Sort();
  FSorted = Value;
}

AnsiString TAnsiStringList::Text() const {
  size_t total = 0;
  for (int32_t i = 0; i < FCount; ++i) total += FList[static_cast<size_t>(i)].FString.size() + 2;
  AnsiString out;
  out.reserve(total);
  for (int32_t i = 0; i < FCount; ++i) {
    out += FList[static_cast<size_t>(i)].FString;
    out += "\r\n";
  }
  return out;
}

void TAnsiStringList::SetText(std::string_view Value) {
  Clear();
  if (Value.empty()) {
    Add("");
    return;
  }
  size_t pos = 0;
  while (pos < Value.size()) {
    size_t end = pos;
    while (end < Value.size() && Value[end] != '\r' && Value[end] != '\n' && Value[end] != '\0') ++end;
    Add(Value.substr(pos, end - pos));
    if (end < Value.size() && Value[end] == '\0') break;
    pos = end;
    if (pos < Value.size() && Value[pos] == '\r') ++pos;
    if (pos < Value.size() && Value[pos] == '\n') ++pos;
  }
}

void TAnsiStringList::AnsiStringListSaveToStream(TStream& Stream) const {
  AnsiString text = Text();
  Stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

}  // namespace vx
