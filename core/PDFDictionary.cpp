// PDF dictionaries: entries in insertion order with unique key names, and their typed lookups.
#include <unordered_map>

#include "core/ArrayNumbers.h"
#include "core/Numbers.h"
#include "core/uPDFParser.h"

namespace vx {

void TPDFDictionary::Empty() {
  for (const TPDFEntry& e : Entries) {
    if (e.Key) e.Key->Empty();
    if (e.Value) e.Value->Empty();
  }
  ClearCache();
}

namespace {

// Dictionaries of at least this many entries are looked up through a key index.
constexpr size_t kIndexedLookup = 32;

struct TKeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

struct TPDFDictionary::TKeyIndex {
  std::unordered_map<std::string, int32_t, TKeyHash, std::equal_to<>> Map;
  size_t Size = 0;
  const TPDFEntry* Data = nullptr;
};

void TPDFDictionary::BuildKeyIndex() const {
  auto index = std::make_shared<TKeyIndex>();
  index->Map.reserve(Entries.size());
  for (size_t i = 0; i < Entries.size(); ++i)
    if (const TPDFObject* k = Entries[i].Key) index->Map.try_emplace(k->FStrValue, static_cast<int32_t>(i));
  index->Size = Entries.size();
  index->Data = Entries.data();
  FKeyIndex = std::move(index);
}

int32_t TPDFDictionary::FindIndexByKeyName(std::string_view Key) const {
  if (Entries.size() >= kIndexedLookup) {
    if (!FKeyIndex || FKeyIndex->Size != Entries.size() || FKeyIndex->Data != Entries.data()) BuildKeyIndex();
    auto it = FKeyIndex->Map.find(Key);
    if (it == FKeyIndex->Map.end()) return -1;
    const size_t i = static_cast<size_t>(it->second);
    const TPDFObject* k = Entries[i].Key;
    if (k && k->FStrValue == Key) return it->second;
    FKeyIndex.reset();  // an entry was replaced under another name: scan, and index again later
  }
  for (size_t i = 0; i < Entries.size(); ++i) {
    const TPDFObject* k = Entries[i].Key;
    if (k && k->FStrValue == Key) return static_cast<int32_t>(i);
  }
  return -1;
}

TPDFObject* TPDFDictionary::FindValueByKeyName(std::string_view Key, bool FollowRef) const {
  int32_t i = FindIndexByKeyName(Key);
  if (i < 0) return nullptr;
  TPDFObject* v = Entries[static_cast<size_t>(i)].Value;
  if (FollowRef && IsReference(v)) return v->GetReferencedObject();
  return v;
}

float TPDFDictionary::FindValueByKeyNameDbl(std::string_view Key, bool FollowRef, float DefaultValue) const {
  TPDFObject* v = FindValueByKeyName(Key, FollowRef);
  return IsNumeric(v) ? v->FNumValue : DefaultValue;
}

int32_t TPDFDictionary::FindValueByKeyNameInt(std::string_view Key, bool FollowRef,
                                              int32_t DefaultValue) const {
  TPDFObject* v = FindValueByKeyName(Key, FollowRef);
  return IsNumeric(v) ? RoundToInt(v->FNumValue) : DefaultValue;
}

AnsiString TPDFDictionary::FindValueByKeyNameStr(std::string_view Key, bool FollowRef,
                                                 const AnsiString& DefaultValue) const {
  TPDFObject* v = FindValueByKeyName(Key, FollowRef);
  return IsName(v) ? v->FStrValue : DefaultValue;
}

TPointF TPDFDictionary::FindValueByKeyNamePoint(std::string_view Key, bool FollowRef,
                                                const TPointF& DefaultValue) const {
  float n[2];
  if (!detail::NumbersOf(FindValueByKeyName(Key, FollowRef), n)) return DefaultValue;
  return MakePointF(n[0], n[1]);
}

TRectF TPDFDictionary::FindValueByKeyNameRect(std::string_view Key, bool FollowRef,
                                              const TRectF& DefaultValue) const {
  float n[4];
  if (!detail::NumbersOf(FindValueByKeyName(Key, FollowRef), n)) return DefaultValue;
  return MakeRectF(n[0], n[1], n[2], n[3]);
}

AnsiString TPDFDictionary::DictType() const {
  TPDFObject* v = FindValueByKeyName("Type", false);
  return IsName(v) ? v->FStrValue : AnsiString();
}

TPDFEntry TPDFDictionary::GetDictionaryEntry(int32_t Index) const {
  if (Index < 0 || Index >= GetEntriesCount()) return {};
  return Entries[static_cast<size_t>(Index)];
}

void TPDFDictionary::PutEntry(const TPDFEntry& Entry) {
  int32_t i = Entry.Key ? FindIndexByKeyName(Entry.Key->FStrValue) : -1;
  if (i >= 0)
    Entries[static_cast<size_t>(i)] = Entry;
  else
    Entries.push_back(Entry);
  FKeyIndex.reset();
  ClearCache();
}

void TPDFDictionary::SetDict(TPDFDictionary* Dict) {
  ClearCache();
  FKeyIndex.reset();
  if (!Dict || Dict == this) return;
  if (Dict->FPDFDocument != FPDFDocument) {
    if (!FPDFDocument) return;
    TPDFObject* copy = FPDFDocument->ParseObject(Dict->AsAnsiString());
    if (IsDictionary(copy)) SetDict(static_cast<TPDFDictionary*>(copy));
    return;
  }
  Entries = Dict->Entries;
}

bool TPDFDictionary::HasChild(const TPDFObject* AObject) const {
  for (const TPDFEntry& e : Entries)
    if (e.Key == AObject || e.Value == AObject) return true;
  return false;
}

void TPDFDictionary::Clear() {
  if (FPDFDocument)
    for (const TPDFEntry& e : Entries) {
      FPDFDocument->RemoveObject(e.Key);
      FPDFDocument->RemoveObject(e.Value);
    }
  Entries.clear();
  FKeyIndex.reset();
  ClearCache();
}

}  // namespace vx
