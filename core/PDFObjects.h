// The PDF object family: scalars, arrays, dictionaries and streams.
//
// Objects are made only by the factory of a TPDFDocument and freed only by its registry.
// Containers refer to their elements without owning them; one object may sit in several.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/uGlobals.h"
#include "core/uPDFMatrix.h"

namespace vx {

class TPDFDocument;

// The kind of a scalar. Arrays, dictionaries and streams keep dtUnknown.
enum class TPDFDataType : uint16_t {
  dtUnknown = 0,
  dtNull = 1,
  dtBoolean = 2,
  dtString = 3,
  dtNumeric = 4,
  dtStream = 5,  // declared, carried by no object
  dtName = 6,
  dtReference = 7,
};

// Which class of the family an object is (a cheap stand-in for a class test).
enum class TPDFObjectClass : uint8_t { ocScalar, ocArray, ocDictionary, ocStream };

// Base of the family and the class of every scalar.
class TPDFObject {
 public:
  explicit TPDFObject(TPDFDocument* AOwner);
  virtual ~TPDFObject() = default;
  TPDFObject(const TPDFObject&) = delete;
  TPDFObject& operator=(const TPDFObject&) = delete;

  // Hands the object to the owning document's RemoveObject (containers: see overrides).
  virtual void Empty();
  // The object in PDF syntax; cached until the object itself changes.
  virtual const AnsiString& AsAnsiString();

  TPDFDataType DataType() const { return FDataType; }
  bool BoolValue() const { return FBoolValue; }
  const AnsiString& StrValue() const { return FStrValue; }
  void SetStrValue(AnsiString Value);
  float NumValue() const { return FNumValue; }
  TPDFDocument* PDFDocument() const { return FPDFDocument; }
  int32_t RefObjNum() const { return FRefObjNum; }
  int32_t RefGenNum() const { return FRefGenNum; }
  TPDFObjectClass ObjectClass() const { return FClass; }

  // For a reference: the decoded object it points to; nil otherwise or when it cannot be had.
  TPDFObject* GetReferencedObject();

  // Drops the serialisation cache.
  void ClearCache() { FAsAnsiString.reset(); }
  // Whether the serialisation is cached.
  bool HasCachedText() const { return FAsAnsiString != nullptr; }

  // Fields are set directly by the factory, the parser and the indirect-object decoder. They
  // are ordered so that a scalar packs into as few bytes as it can: there are many of them.
  TPDFDataType FDataType = TPDFDataType::dtUnknown;

 private:
  TPDFObjectClass FClass = TPDFObjectClass::ocScalar;

 public:
  bool FBoolValue = false;
  int32_t FRefObjNum = 0;
  TPDFDocument* FPDFDocument;
  int32_t FRefGenNum = 0;
  float FNumValue = 0.0f;
  AnsiString FStrValue;  // string bytes (unescaped or decoded); a name without '/' and #xx decoded

 protected:
  TPDFObject(TPDFDocument* AOwner, TPDFObjectClass Class) : FClass(Class), FPDFDocument(AOwner) {}
  // Text of a scalar in PDF syntax.
  AnsiString ScalarText() const;
  // The cached text, built by Build on first use.
  template <class Build>
  const AnsiString& CachedText(Build&& build) {
    if (!FAsAnsiString) FAsAnsiString = std::make_unique<AnsiString>(build());
    return *FAsAnsiString;
  }

 private:
  // Made on first use: most objects are never written out.
  std::unique_ptr<AnsiString> FAsAnsiString;
};

class TPDFArray : public TPDFObject {
 public:
  explicit TPDFArray(TPDFDocument* AOwner) : TPDFObject(AOwner, TPDFObjectClass::ocArray) {}

  void Empty() override;  // Clear
  const AnsiString& AsAnsiString() override;

  int32_t ItemCount() const { return FItemCount; }
  // Adds an item at the end; capacity grows by one below 10 items, then by 10 %.
  void Append(TPDFObject* Value);
  // The item at a 0-based index; nil outside 0..ItemCount-1.
  TPDFObject* GetArrayItem(int32_t Index) const {
    return Index >= 0 && Index < FItemCount ? Items[static_cast<size_t>(Index)] : nullptr;
  }
  bool HasChild(const TPDFObject* AObject) const;
  // Hands the item to RemoveObject, then closes the gap; the capacity stays.
  void Remove(int32_t Index);
  // Hands every item to RemoveObject, then empties the array (capacity 0).
  void Clear();

  int32_t FItemCount = 0;
  int32_t FAllocatedItems = 0;
  std::vector<TPDFObject*> Items;  // size FAllocatedItems; entries from FItemCount on are spare
};

struct TPDFEntry {
  TPDFObject* Key = nullptr;  // a name object
  TPDFObject* Value = nullptr;
};

class TPDFDictionary : public TPDFObject {
 public:
  explicit TPDFDictionary(TPDFDocument* AOwner) : TPDFObject(AOwner, TPDFObjectClass::ocDictionary) {}

  // Calls Empty of every key and value; the entries stay.
  void Empty() override;
  const AnsiString& AsAnsiString() override;

  // Index of the entry whose key name equals Key byte for byte; -1 when there is none.
  int32_t FindIndexByKeyName(std::string_view Key) const;
  // Value of that entry; with FollowRef a reference value is replaced by its object (one level).
  TPDFObject* FindValueByKeyName(std::string_view Key, bool FollowRef) const;

  // Typed lookups: the value when it has the right kind, otherwise DefaultValue.
  float FindValueByKeyNameDbl(std::string_view Key, bool FollowRef, float DefaultValue) const;
  // A number rounded to the nearest integer, halves to even.
  int32_t FindValueByKeyNameInt(std::string_view Key, bool FollowRef, int32_t DefaultValue) const;
  // The name of a name value; a string value counts as absent.
  AnsiString FindValueByKeyNameStr(std::string_view Key, bool FollowRef,
                                   const AnsiString& DefaultValue) const;
  // An array of exactly 2 numbers (items not dereferenced): X, Y.
  TPointF FindValueByKeyNamePoint(std::string_view Key, bool FollowRef,
                                  const TPointF& DefaultValue) const;
  // An array of exactly 4 numbers (items not dereferenced): Left, Top, Right, Bottom in array order.
  TRectF FindValueByKeyNameRect(std::string_view Key, bool FollowRef,
                                const TRectF& DefaultValue) const;

  // Name of the Type entry (not followed); '' when absent or not a name.
  AnsiString DictType() const;

  int32_t GetEntriesCount() const { return static_cast<int32_t>(Entries.size()); }
  int32_t EntriesCount() const { return GetEntriesCount(); }
  // The entry at a 0-based index; both members nil outside the range.
  TPDFEntry GetDictionaryEntry(int32_t Index) const;
  // Replaces the entry with the same key name in place (key and value), otherwise appends.
  void PutEntry(const TPDFEntry& Entry);
  // Makes this dictionary's entries those of Dict (re-parsed when Dict is of another document).
  void SetDict(TPDFDictionary* Dict);
  bool HasChild(const TPDFObject* AObject) const;
  // Hands every key and value to RemoveObject, then empties the entries.
  void Clear();

  // Insertion order, unique key names. Write through PutEntry; an entry replaced in place must
  // keep its key name.
  std::vector<TPDFEntry> Entries;

 private:
  // Key index of a large dictionary (resources with thousands of names), built by the first
  // lookup and rebuilt when the entries change, so that lookups do not scan every entry.
  struct TKeyIndex;
  void BuildKeyIndex() const;
  mutable std::shared_ptr<TKeyIndex> FKeyIndex;
};

class TPDFStream : public TPDFObject {
 public:
  // Makes an empty dictionary through the owner's factory.
  explicit TPDFStream(TPDFDocument* AOwner);

  void Empty() override;  // Empty of the dictionary
  const AnsiString& AsAnsiString() override;

  TPDFDictionary* Dictionary() const { return FDictionary; }
  // The raw bytes as they stand in the file: a view of the document's source, or owned bytes.
  std::string_view StrValue() const { return FRawSource ? FRawView : std::string_view(FStrValue); }
  // Stores raw bytes, clears the cache and forgets the decoded bytes.
  void SetValue(AnsiString Val);
  // Takes Bytes, which lie inside Source, as the raw bytes without copying them; Source stays
  // alive as long as the stream refers to it. Clears the cache and forgets the decoded bytes.
  void SetSourceView(std::shared_ptr<const AnsiString> Source, std::string_view Bytes);
  // The raw bytes are a view of a shared source rather than owned.
  bool RawIsView() const { return FRawSource != nullptr; }
  // Hands the current dictionary to RemoveObject and adopts NewDictionary itself.
  void SetDict(TPDFDictionary* NewDictionary);
  bool HasChild(const TPDFObject* AObject) const;

  // The decoded bytes; defined with the stream filter chain. Each decoder stops at MaxOutput
  // bytes (the ceiling of a general stream unless told), which sets FDecodeCut. The first call
  // decodes; later calls return the cache, whatever their ceiling.
  const AnsiString& Unfilter(size_t MaxOutput = kMaxContentStreamSize);
  const AnsiString& UnfiltredStream() { return Unfilter(); }
  // Forgets the decoded bytes of a stream decoded with FKeepRaw set, so that the next Unfilter
  // decodes the kept raw bytes again. False, changing nothing, for any other stream.
  bool ReleaseDecoded();

  TPDFDictionary* FDictionary = nullptr;
  AnsiString FStrValue;  // owned raw (still encoded) bytes; hides the base's field for streams
  AnsiString FUnfiltredValue;
  bool FUnfiltred = false;
  bool FDecodeCut = false;  // a decoder stopped at its ceiling: the decoded bytes are incomplete
  bool FKeepRaw = false;    // decoding keeps the raw bytes, so that the decoded ones can be released
  bool FRawKept = false;    // the raw bytes were kept beside decoded ones

 private:
  // Forgets the raw bytes, owned or viewed.
  void DropRaw();

  std::shared_ptr<const AnsiString> FRawSource;  // set while the raw bytes are FRawView into it
  std::string_view FRawView;
};

// Type tests; each is false for nil. A stream is not a dictionary.
inline bool IsDictionary(const TPDFObject* Obj) {
  return Obj && Obj->ObjectClass() == TPDFObjectClass::ocDictionary;
}
inline bool IsArray(const TPDFObject* Obj) {
  return Obj && Obj->ObjectClass() == TPDFObjectClass::ocArray;
}
inline bool IsStream(const TPDFObject* Obj) {
  return Obj && Obj->ObjectClass() == TPDFObjectClass::ocStream;
}
inline bool IsNumeric(const TPDFObject* Obj) { return Obj && Obj->FDataType == TPDFDataType::dtNumeric; }
inline bool IsName(const TPDFObject* Obj) { return Obj && Obj->FDataType == TPDFDataType::dtName; }
inline bool IsString(const TPDFObject* Obj) { return Obj && Obj->FDataType == TPDFDataType::dtString; }
inline bool IsBoolean(const TPDFObject* Obj) { return Obj && Obj->FDataType == TPDFDataType::dtBoolean; }
inline bool IsReference(const TPDFObject* Obj) {
  return Obj && Obj->FDataType == TPDFDataType::dtReference;
}

inline TPDFArray* AsArray(TPDFObject* Obj) { return IsArray(Obj) ? static_cast<TPDFArray*>(Obj) : nullptr; }
inline TPDFDictionary* AsDictionary(TPDFObject* Obj) {
  return IsDictionary(Obj) ? static_cast<TPDFDictionary*>(Obj) : nullptr;
}
inline TPDFStream* AsStream(TPDFObject* Obj) {
  return IsStream(Obj) ? static_cast<TPDFStream*>(Obj) : nullptr;
}

// For a reference its referenced object, otherwise the object itself (nil stays nil).
TPDFObject* Dereference(TPDFObject* Obj);
// A dictionary itself, a stream's dictionary, otherwise nil.
TPDFDictionary* GetDictionaryOf(TPDFObject* Obj);
// [llx lly urx ury] of exactly 4 numbers: Left llx, Top ury, Right urx, Bottom lly.
// Rect is written only on success.
bool ArrayToRect(const TPDFObject* Obj, TRectF& Rect);
// Exactly 6 numbers: a to f. Matrix is written only on success.
bool ArrayToMatrix(const TPDFObject* Obj, TPDFMatrix& Matrix);

}  // namespace vx
