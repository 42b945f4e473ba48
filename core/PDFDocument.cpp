// The document's object factory and registry, and the resolution of references.
#include <algorithm>
#include <cmath>
#include <new>

#include "core/uPDFParser.h"

namespace vx {

TPDFDocument::TPDFDocument() { FTrailer = CreateObjectDictionary(); }

TPDFDocument::~TPDFDocument() { Release(); }

void TPDFDocument::Release() { ReleaseDocument(false); }

void TPDFDocument::ReleaseDocument(bool KeepSource) {
  FPages.reset();
  FEncryption.reset();
  FEncryptChecked = false;
  FEncryptUnusable.clear();
  FOCGs.clear();
  FOCLoaded = false;
  ReleaseLoading(KeepSource);
  FTrailer = nullptr;
  FResolving.clear();
  FObjects.clear();
  FObjects.shrink_to_fit();
}

template <class T>
T* TPDFDocument::Make(TPDFDataType Kind) {
  auto obj = std::make_unique<T>(this);
  T* raw = obj.get();
  raw->FDataType = Kind;
  if (RegisterObject(std::move(obj)) != TLumarexStatus::lxOK) throw std::bad_alloc();
  return raw;
}

TPDFObject* TPDFDocument::CreateObjectNull() { return Make<TPDFObject>(TPDFDataType::dtNull); }

TPDFObject* TPDFDocument::CreateObjectBoolean(bool Value) {
  TPDFObject* o = Make<TPDFObject>(TPDFDataType::dtBoolean);
  o->FBoolValue = Value;
  return o;
}

TPDFObject* TPDFDocument::CreateObjectReference(int32_t ObjNum, int32_t ObjGenNum) {
  TPDFObject* o = Make<TPDFObject>(TPDFDataType::dtReference);
  o->FRefObjNum = ObjNum;
  o->FRefGenNum = ObjGenNum;
  return o;
}

TPDFObject* TPDFDocument::CreateObjectName(AnsiString Value) {
  TPDFObject* o = Make<TPDFObject>(TPDFDataType::dtName);
  o->FStrValue = std::move(Value);
  return o;
}

TPDFObject* TPDFDocument::CreateObjectNumeric(float Value) {
  TPDFObject* o = Make<TPDFObject>(TPDFDataType::dtNumeric);
  o->FNumValue = Value;
  return o;
}

TPDFObject* TPDFDocument::CreateObjectString(AnsiString Value) {
  TPDFObject* o = Make<TPDFObject>(TPDFDataType::dtString);
  o->FStrValue = std::move(Value);
  return o;
}

TPDFStream* TPDFDocument::CreateObjectStream(AnsiString Value) {
  // The stream's constructor makes (and registers) its dictionary before the stream itself.
  TPDFStream* s = Make<TPDFStream>(TPDFDataType::dtUnknown);
  s->SetValue(std::move(Value));
  return s;
}

TPDFDictionary* TPDFDocument::CreateObjectDictionary() { return Make<TPDFDictionary>(TPDFDataType::dtUnknown); }

TPDFArray* TPDFDocument::CreateObjectArray() { return Make<TPDFArray>(TPDFDataType::dtUnknown); }

TLumarexStatus TPDFDocument::RegisterObject(std::unique_ptr<TPDFObject> Obj) {
  if (!Obj) return TLumarexStatus::lxInvalidParameter;
  size_t count = FObjects.size();
  if (FObjects.capacity() - count < 100) {
    size_t more = count <= 10000 ? 1000 : static_cast<size_t>(std::llround(count / 10.0));
    try {
      FObjects.reserve(FObjects.capacity() + more);
    } catch (const std::exception& e) {
      ShowError(std::string("PDF parsing error code ReserveObjects:") + e.what());
      return TLumarexStatus::lxOutOfMemory;
    }
  }
  FObjects.push_back(std::move(Obj));
  return TLumarexStatus::lxOK;
}

bool TPDFDocument::HeldByDocument(const TPDFObject* Obj) const { return Obj == FTrailer; }

void TPDFDocument::RemoveObject(TPDFObject* Obj) {
  if (!Obj) return;
  auto it = std::find_if(FObjects.rbegin(), FObjects.rend(), [Obj](const auto& p) { return p.get() == Obj; });
  if (it == FObjects.rend()) return;
  if (HeldByDocument(Obj)) return;
  for (const auto& p : FObjects) {
    const TPDFObject* c = p.get();
    switch (c->ObjectClass()) {
      case TPDFObjectClass::ocArray:
        if (static_cast<const TPDFArray*>(c)->HasChild(Obj)) return;
        break;
      case TPDFObjectClass::ocDictionary:
        if (static_cast<const TPDFDictionary*>(c)->HasChild(Obj)) return;
        break;
      case TPDFObjectClass::ocStream: {
        auto* s = static_cast<const TPDFStream*>(c);
        // A stream holds its own dictionary as well as what that dictionary holds.
        if (s->FDictionary == Obj || s->HasChild(Obj)) return;
        break;
      }
      case TPDFObjectClass::ocScalar:
        break;
    }
  }
  FObjects.erase(std::next(it).base());
}

TPDFObject* TPDFDocument::ResolveReference(int32_t ObjNum, int32_t GenNum) {
  if (FResolving.size() >= static_cast<size_t>(kMaxResolveDepth)) return nullptr;
  std::pair<int32_t, int32_t> key{ObjNum, GenNum};
  if (std::find(FResolving.begin(), FResolving.end(), key) != FResolving.end()) return nullptr;
  FResolving.push_back(key);
  struct Pop {
    std::vector<std::pair<int32_t, int32_t>>& v;
    ~Pop() { v.pop_back(); }
  } pop{FResolving};
  if (FResolver) return FResolver(ObjNum, GenNum);
  TPDFIndirectObject* io = LookupIndirectObject(ObjNum, GenNum);
  // A rebuilt cross-reference knows generations only from the headers it found: an object
  // found in one generation only answers a reference with another.
  if (!io && FXRefAccessMode == TPDFXRefAccessMode::xrCorrupted && ObjNum > 0)
    if (const TPDFIndirectObjectEntry* entry = IndirectObjectEntry(ObjNum); entry && entry->GenerationCount() == 1)
      io = entry->IndirectObject.front().get();
  return io ? io->GetObject() : nullptr;
}

}  // namespace vx
