// One PDF document: the factory and registry of its objects, and the object parser.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/DocumentServices.h"
#include "core/PDFObjects.h"
#include "core/uGlobals.h"

namespace vx {

class TPages;

class TPDFDocument {
 public:
  // Resolves object ObjNum generation GenNum to its decoded object; nil when it cannot.
  using TIndirectObjectResolver = std::function<TPDFObject*(int32_t ObjNum, int32_t GenNum)>;

  // Empty registry, lxOK, and a new empty trailer dictionary made by the factory.
  TPDFDocument();
  ~TPDFDocument();
  TPDFDocument(const TPDFDocument&) = delete;
  TPDFDocument& operator=(const TPDFDocument&) = delete;

  // Frees every registered object and forgets the trailer.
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
  // Installs how references are resolved (the indirect-object table of a loaded document).
  void SetIndirectObjectResolver(TIndirectObjectResolver Resolver) { FResolver = std::move(Resolver); }

  // Object parser. Sets FLastState to lxOK, then parses one object from the start of Data;
  // nil for empty Data.
  TPDFObject* ParseObject(std::string_view Data);
  // Parses one object at the 1-based Offset, reading no byte past DataLength. On return
  // Offset is just past the object; on nil it is where the white space and comments before
  // it ended. Never changes FLastState and never throws for malformed text.
  TPDFObject* ParseObject(std::string_view Data, int64_t DataLength, int64_t& Offset);

  // ---- Document services: catalogue, information entries, metadata, optional content,
  // inherited page attributes and encryption (DocumentCatalog.cpp, DocumentInfo.cpp, Metadata.cpp,
  // OptionalContent.cpp, InheritedAttributes.cpp, DocumentEncryption.cpp) ----

  // The catalogue: the trailer's /Root. Sets FLastState to lxOK, or to lxGenericError when
  // there is no root dictionary.
  TPDFDictionary* GetRootObject();
  // The information entry Info as UTF-16; '' when absent.
  std::u16string GetPDFInformation(const AnsiString& Info);
  // The catalogue's XMP metadata as UTF-16; '' when absent.
  std::u16string GetMetaData();
  // Reads the optional-content groups once.
  void LoadDocumentOC();
  int32_t OCGCount();
  // A copy of group Idx (0-based); an empty group outside the range.
  TOCG GetOCG(int32_t Idx);
  // The selected page's /Rotate (inherited), rounded and not normalised; 0 without a page.
  int32_t GetPageRotation();
  // Key in Dict (references followed), else up its /Parent chain; nil when absent.
  TPDFObject* GetInheritedObject(TPDFDictionary* Dict, const AnsiString& Key);
  TPages* Pages() const { return FPages.get(); }

  std::vector<TOCG> FOCGs;
  bool FOCLoaded = false;
  TPDFDictionary* FRootObject = nullptr;
  std::unique_ptr<TPages> FPages;

  // ---- end of the document services ----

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

 private:
  template <class T>
  T* Make(TPDFDataType Kind);
  // Held by a field of the document itself (kept alive by RemoveObject).
  bool HeldByDocument(const TPDFObject* Obj) const;
  TPDFObject* ParseAt(std::string_view Data, int64_t DataLength, int64_t& Offset, int Depth);
  TPDFDictionary* ParseDictionary(std::string_view Data, int64_t DataLength, int64_t& Offset, int Depth);
  TPDFArray* ParseArray(std::string_view Data, int64_t DataLength, int64_t& Offset, int Depth);
  TPDFObject* ParseNumberOrReference(std::string_view Data, int64_t DataLength, int64_t& Offset);

  TIndirectObjectResolver FResolver;
  bool FParseAborted = false;  // the nesting limit was reached in the current parse
  std::vector<std::pair<int32_t, int32_t>> FResolving;  // references being resolved, innermost last
};

}  // namespace vx
