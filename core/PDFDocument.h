// One PDF document: the factory and registry of its objects, the object parser and the loader.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/DocumentServices.h"
#include "core/IndirectObject.h"
#include "core/PDFEncryption.h"
#include "core/PDFObjects.h"
#include "core/XRefEntry.h"
#include "core/uGlobals.h"

namespace vx {

class TStream;
class TPages;

// Where the source bytes of a document are read from.
enum class TPDFSource : uint16_t {
  scFileStream = 0,    // from the kept stream, on demand
  scMemoryString = 1,  // held in memory
};

// How the cross-reference was obtained.
enum class TPDFXRefAccessMode : uint16_t {
  xrUnknown = 0,
  xrCorrupted = 1,  // rebuilt by the scan of the whole file
  xrDirect = 2,     // a classic table
  xrStream = 3,     // a cross-reference stream
};

// The page tree of a document on its page-tree dictionary (nil: a tree without one), and its
// release; defined with the page tree.
TPages* CreatePages(TPDFDocument* Document, TPDFDictionary* PagesDict);
struct TPagesDeleter {
  void operator()(TPages* Pages) const;
};

class TPDFDocument {
 public:
  // Resolves object ObjNum generation GenNum to its decoded object; nil when it cannot.
  using TIndirectObjectResolver = std::function<TPDFObject*(int32_t ObjNum, int32_t GenNum)>;

  // Empty registry, lxOK, and a new empty trailer dictionary made by the factory.
  TPDFDocument();
  ~TPDFDocument();
  TPDFDocument(const TPDFDocument&) = delete;
  TPDFDocument& operator=(const TPDFDocument&) = delete;

  // Frees the page tree, the registered objects, the indirect objects and the encryption
  // object, forgets the source, the root and the trailer, and empties the cross-reference.
  // Keeps the version, the source kind, the rescan positions, FLastState, FForceXrefRecover and
  // FUnencrypted.
  void Release();

  // Factory: each creates, sets and registers the object; the document owns it.
  TPDFObject* CreateObjectNull();
  TPDFObject* CreateObjectBoolean(bool Value);
  TPDFObject* CreateObjectReference(int32_t ObjNum, int32_t ObjGenNum);
  TPDFObject* CreateObjectName(AnsiString Value);
  TPDFObject* CreateObjectNumeric(float Value);
  TPDFObject* CreateObjectString(AnsiString Value);
  // Its empty dictionary is registered first, then the stream.
  TPDFStream* CreateObjectStream(AnsiString Value);
  TPDFDictionary* CreateObjectDictionary();
  TPDFArray* CreateObjectArray();

  // Registry. RegisterObject takes ownership; it reports and gives lxOutOfMemory when the
  // registry cannot grow (the object is then freed and not registered).
  TLumarexStatus RegisterObject(std::unique_ptr<TPDFObject> Obj);
  // Frees a registered object that no registered array, dictionary or stream dictionary holds.
  void RemoveObject(TPDFObject* Obj);
  int32_t ObjectsCount() const { return static_cast<int32_t>(FObjects.size()); }
  int32_t ReservedObjects() const { return static_cast<int32_t>(FObjects.capacity() - FObjects.size()); }
  // The registered object at a 0-based index in order of creation; nil outside the range.
  TPDFObject* RegisteredObject(int32_t Index) const {
    return Index >= 0 && Index < ObjectsCount() ? FObjects[static_cast<size_t>(Index)].get() : nullptr;
  }

  // The decoded object of indirect object ObjNum GenNum: what following a reference gives.
  // Nil when there is no such object, when it cannot be decoded, or when resolving it is
  // already in progress further up (a self-referencing chain) or nested too deeply.
  TPDFObject* ResolveReference(int32_t ObjNum, int32_t GenNum);
  // Installs how references are resolved instead of the document's own indirect objects.
  void SetIndirectObjectResolver(TIndirectObjectResolver Resolver) { FResolver = std::move(Resolver); }

  // Object parser. Sets FLastState to lxOK, then parses one object from the start of Data;
  // nil for empty Data.
  TPDFObject* ParseObject(std::string_view Data);
  // Parses one object at the 1-based Offset, reading no byte past DataLength. On return
  // Offset is just past the object; on nil it is where the white space and comments before
  // it ended. Never changes FLastState and never throws for malformed text.
  TPDFObject* ParseObject(std::string_view Data, int64_t DataLength, int64_t& Offset);

  TLumarexStatus LastState() const { return FLastState; }
  TPDFDictionary* Trailer() const { return FTrailer; }

  // Deepest nesting of arrays and dictionaries the parser builds; deeper text ends the parse
  // there, and every enclosing container is returned as far as it was read.
  static constexpr int kMaxParseDepth = 512;
  // Deepest nesting of reference resolution (a decode that follows references).
  static constexpr int kMaxResolveDepth = 64;

  // Object registry, in order of creation.
  std::vector<std::unique_ptr<TPDFObject>> FObjects;
  // State of the last root lookup; lxOK after each ParseObject(Data).
  TLumarexStatus FLastState = TLumarexStatus::lxOK;
  TPDFDictionary* FTrailer = nullptr;

  // ===========================================================================================
  // Loading: the source, the cross-reference and the indirect objects.

  // Sources of this many bytes or more are read from their stream on demand.
  static constexpr int64_t kMemorySourceLimit = 50000000;

  // Loads a document. lxOK: the structure was read, the root was found (for a document
  // without encryption) and the page tree exists. The stream is kept, not owned, when it is
  // read on demand: the caller keeps it alive for as long as the document is used.
  TLumarexStatus LoadPDF(TStream* Stream);
  TLumarexStatus LoadPDF(AnsiString PDFStr);
  // Count bytes from the 0-based Position of the source, cut at its end.
  AnsiString ReadSourceData(int64_t Position, int64_t Count);
  // Whether Bytes lie inside the source held in memory (so that a stream may view them).
  bool InMemorySource(std::string_view Bytes) const;

  const std::u16string& Version() const { return FVersion; }
  TPDFXRefAccessMode XRefAccessMode() const { return FXRefAccessMode; }
  TPDFSource PDFSource() const { return FPDFSource; }
  int64_t PDFSize() const { return FPDFSize; }

  // Cross-reference readers. ReadXRef reads the section at Offset and the chain behind it.
  TLumarexStatus ReadXRef(int64_t Offset);
  // Rebuilds the entries by a scan of the whole source; lxOK when it found a trailer.
  TLumarexStatus RebuildXRef();
  // Sets the trailer from its text (or the dictionary itself) unless one is set already.
  void SetTrailerIfMissing(std::string_view Text);
  void SetTrailerIfMissing(TPDFDictionary* Trailer);
  const TXRefEntryList& XRefEntries() const { return FXRefEntries; }
  int32_t XRefEntriesCount() const { return FXRefEntries.Count(); }

  // Indirect objects. Nil for a number below 1 or above the highest collected one.
  TPDFIndirectObject* LookupIndirectObject(int32_t ObjNum, int32_t ObjGenNum) const;
  // Enters a new indirect object; a same-numbered one is replaced (and reported).
  TLumarexStatus CollectIndirectObject(std::unique_ptr<TPDFIndirectObject> IndirectObject);
  int32_t IndirectObjectHigh() const { return FIndirectObjectHigh; }
  // Calls F for every generation of every collected indirect object.
  template <class F>
  void ForEachIndirectObject(F&& f);

  // The text of an indirect object: what follows its header, or its bytes inside an object
  // stream. Data refers into the source, into an object stream's decoded bytes or into Storage.
  bool GetObjectData(TPDFIndirectObject& IndirectObject, std::string_view& Data, AnsiString& Storage);
  bool GetObjectData(TPDFIndirectObject& IndirectObject, AnsiString& Data);
  // The repair path for objects whose cross-reference position is wrong.
  void RescanObjectPositions();
  bool ReadObjectByPosition(int32_t ObjNum, int32_t GenNum, std::string_view& Data, AnsiString& Storage);
  const std::vector<TObjPosInfo>& ObjectsPositions() const { return FObjectsPositions; }

  // The catalogue: the trailer's Root when it is a dictionary; sets FLastState.
  TPDFDictionary* GetRootObject();
  // Makes the page tree on the root's Pages; with CreateEmpty also when there is none.
  TLumarexStatus LoadPages(bool CreateEmpty);

  TXRefEntryList FXRefEntries;
  // Indirect objects: entry n - 1 of the table holds object number n; numbers far beyond
  // what has been collected live in the overflow map instead, so that one huge number in a
  // file does not size the table.
  std::vector<TPDFIndirectObjectEntry> FIndirectObjects;
  std::unordered_map<int32_t, TPDFIndirectObjectEntry> FIndirectObjectsOverflow;
  int32_t FIndirectObjectHigh = 0;
  int32_t FIndirectObjectsCollected = 0;
  bool FForceXrefRecover = false;
  TPDFXRefAccessMode FXRefAccessMode = TPDFXRefAccessMode::xrUnknown;
  std::u16string FVersion;
  int64_t FPDFSize = 0;
  TPDFSource FPDFSource = TPDFSource::scMemoryString;
  TStream* FPDFStreamData = nullptr;  // never owned
  // The source held in memory: immutable once loaded, shared with the streams that view it.
  std::shared_ptr<const AnsiString> FPDFStringData;
  std::vector<TObjPosInfo> FObjectsPositions;
  bool FObjectsRescanned = false;  // the rescan ran (FObjectsPositions may still be empty)
  TPDFDictionary* FRootObject = nullptr;
  int FDecodeDepth = 0;  // how deeply decodes are nested right now

  // ===========================================================================================
  // Page tree and document services: information entries, metadata, optional content and
  // inherited page attributes (DocumentInfo.cpp, Metadata.cpp, OptionalContent.cpp,
  // InheritedAttributes.cpp). While an encrypted document awaits its password, information
  // entries and metadata are '' and the optional content is not read.

  TPages* Pages() const { return FPages.get(); }
  std::unique_ptr<TPages, TPagesDeleter> FPages;

  // The information entry Info as UTF-16; '' when absent.
  std::u16string GetPDFInformation(const AnsiString& Info);
  // The catalogue's XMP metadata as UTF-16; '' when absent.
  std::u16string GetMetaData();
  // Reads the optional-content groups once.
  void LoadDocumentOC();
  // The default configuration's states over the groups' own (OptionalContent.cpp).
  void ApplyDefaultOCConfiguration(TPDFDictionary* Props);
  int32_t OCGCount();
  // A copy of group Idx (0-based); an empty group outside the range.
  TOCG GetOCG(int32_t Idx);
  // The selected page's /Rotate (inherited), rounded and not normalised; 0 without a page.
  int32_t GetPageRotation();
  // Key in Dict (references followed), else up its /Parent chain; nil when absent.
  TPDFObject* GetInheritedObject(TPDFDictionary* Dict, const AnsiString& Key);

  std::vector<TOCG> FOCGs;
  bool FOCLoaded = false;

  // ===========================================================================================
  // Security (DocumentEncryption.cpp). An encrypted document loads before its password is
  // known; its object streams stay untouched until the key is known.

  // True while the document is encrypted and no password has been accepted.
  bool IsEncrypted();
  // True once a password has been accepted, so that objects can be decrypted.
  bool DecryptionKeyKnown();
  // Decrypts one indirect object's decoded object in place.
  void DecryptIndirectObject(TPDFIndirectObject& IndirectObject);
  // Tries Password as the user and then as the owner password; once it is accepted, every
  // object is decrypted and the page tree is built. True at once when not encrypted.
  bool Unencrypt(std::string_view Password);
  // esNone when not encrypted (or opened), esUnknown while the password is awaited.
  TEncryptionScheme GetEncryptionScheme();
  TEncryptionScheme EncryptionScheme() { return GetEncryptionScheme(); }

  // Why a present /Encrypt entry cannot be used to decrypt ("" when it can, or when there is
  // none, a null or a missing object); known after the first IsEncrypted that found the entry.
  const std::string& EncryptionUnusable() const { return FEncryptUnusable; }

  std::unique_ptr<TPDFEncryption> FEncryption;  // made by the first IsEncrypted
  bool FUnencrypted = false;

 private:
  // The /Encrypt entry was read (FEncryption made, or the entry found unusable or empty); set
  // while it is resolved, so that its own object stream is read as stored.
  bool FEncryptChecked = false;
  std::string FEncryptUnusable;
  void CheckEncryptionUsable();

  // Loading steps.
  TLumarexStatus LoadSource();
  bool ReadHeader();
  TLumarexStatus LoadStructure();
  int64_t FindStartXref();
  void ResetDocument();
  bool RootAwaitsPassword();
  void ReleaseDocument(bool KeepSource);
  void BuildIndirectObjects();
  void ReleaseLoading(bool KeepSource);
  // Count bytes from Position (cut at the end): a view into the source, or into Buffer.
  std::string_view SourceView(int64_t Position, int64_t Count, AnsiString& Buffer);
  // The 0-based offset of the last Pattern that starts at or before Last; -1 when none.
  int64_t FindLastInSource(std::string_view Pattern, int64_t Last);
  TLumarexStatus ReadXRefSection(int64_t Offset, std::vector<int64_t>& Pending, TPDFXRefAccessMode& Mode);
  TLumarexStatus ReadXRefTable(int64_t Position, std::vector<int64_t>& Pending);
  TLumarexStatus ReadXRefStream(int64_t Position, std::vector<int64_t>& Pending);
  bool ReadObjectData(const TPDFIndirectObject& IndirectObject, std::string_view& Data, AnsiString& Storage);
  bool GetCompressedObjectData(TPDFIndirectObject& IndirectObject, std::string_view& Data);
  // The member table of the object stream Holder (read once) and its decoded bytes; nil when
  // Holder is not an object stream that can be opened.
  const TObjectStreamIndex* ObjectStreamIndex(TPDFIndirectObject& Holder, const AnsiString*& Decoded);
  // Repair: the members of every object stream found, where no header in the file gives them.
  void CollectObjectStreamMembers();
  // Repair: a trailer when the scan found none with a usable /Root: the last cross-reference
  // stream dictionary that has one, else the trailer there is with /Root set to the last
  // catalogue.
  void FindTrailerInObjects();
  // Whether Word occurs near the start of the object's text.
  bool TextMentions(TPDFIndirectObject& IndirectObject, std::string_view Word);
  TPDFIndirectObjectEntry* IndirectObjectEntry(int32_t ObjNum);
  const TPDFIndirectObjectEntry* IndirectObjectEntry(int32_t ObjNum) const;

  // Rescan positions by object number and generation: the index of the last one in the file.
  std::unordered_map<uint64_t, size_t> FObjectsPositionIndex;

 private:
  template <class T>
  T* Make(TPDFDataType Kind);
  // Held by a field of the document itself (kept alive by RemoveObject).
  bool HeldByDocument(const TPDFObject* Obj) const;
  TPDFObject* ParseAt(std::string_view Data, int64_t DataLength, int64_t& Offset, int Depth);
  TPDFDictionary* ParseDictionary(std::string_view Data, int64_t DataLength, int64_t& Offset, int Depth);
  TPDFArray* ParseArray(std::string_view Data, int64_t DataLength, int64_t& Offset, int Depth);
  TPDFObject* ParseNumberOrReference(std::string_view Data, int64_t DataLength, int64_t& Offset);
  // Frees the registry slots Old of a dictionary entry replaced by the entry in slots New;
  // returns where the new entry's slots are then.
  std::pair<size_t, size_t> ReleaseParsed(std::pair<size_t, size_t> Old, std::pair<size_t, size_t> New);

  TIndirectObjectResolver FResolver;
  bool FParseAborted = false;  // the nesting limit was reached in the current parse
  bool FParseHoles = false;    // the current parse left freed (empty) registry slots
  std::vector<std::pair<int32_t, int32_t>> FResolving;  // references being resolved, innermost last
};

template <class F>
void TPDFDocument::ForEachIndirectObject(F&& f) {
  for (auto& entry : FIndirectObjects)
    for (auto& io : entry.IndirectObject) f(*io);
  for (auto& [num, entry] : FIndirectObjectsOverflow)
    for (auto& io : entry.IndirectObject) f(*io);
}

}  // namespace vx
