// Indirect objects of a document: where each lies, decoded on first use.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/PDFObjects.h"

namespace vx {

class TPDFDocument;

// The member table of an object stream: for each index, the object number and the offset of the
// object after First (-1 when the header does not give a number there).
struct TObjectStreamIndex {
  bool Valid = false;
  int64_t First = 0;
  std::vector<std::pair<int64_t, int64_t>> Members;
};

class TPDFIndirectObject {
 public:
  TPDFIndirectObject(TPDFDocument* Parent, int32_t ObjPos, int32_t DataLength, int32_t ObjNum,
                     int32_t GenNum, bool Compact, int32_t ObjStrNum, int32_t ObjStrIndex);
  TPDFIndirectObject(const TPDFIndirectObject&) = delete;
  TPDFIndirectObject& operator=(const TPDFIndirectObject&) = delete;

  // The decoded object, decoding it first when needed; nil when decoding fails (every later
  // call tries again) and while this object's own decoding is in progress further up.
  TPDFObject* GetObject();
  // Decrypts the decoded object in place once; a no-op for objects that need none.
  void Unencrypt();

  int32_t ObjectNumber() const { return FObjectNumber; }
  int32_t ObjectGenerationNumber() const { return FObjectGenerationNumber; }
  bool IsCompact() const { return FCompact; }
  bool IsDecoded() const { return FDecoded; }

  // Ordered so that the flags share one word: a document may list very many objects.
  TPDFDocument* FPDFDocument;
  TPDFObject* FObject = nullptr;  // owned by the registry
  int32_t FObjectNumber;
  int32_t FObjectGenerationNumber;
  int32_t FPosition;    // 0-based offset in the source; 0 for a compressed object
  int32_t FDataLength;  // bytes up to the next object's position
  int32_t FObjStrNum;
  int32_t FObjStrIndex;
  bool FDecoded = false;
  bool FUnencrypted = false;
  bool FCompact;
  // Set while this object is being decoded, so that a chain that comes back to it ends.
  bool FDecoding = false;
  // For an object stream: its member table, read once from its decoded header.
  std::unique_ptr<TObjectStreamIndex> FStreamIndex;

 private:
  void DecodeObject();
};

// Every generation collected for one object number.
struct TPDFIndirectObjectEntry {
  std::vector<std::unique_ptr<TPDFIndirectObject>> IndirectObject;
  int32_t GenerationCount() const { return static_cast<int32_t>(IndirectObject.size()); }
};

// An object header found by the rescan: ObjectPos is the offset of the line that holds it,
// ObjectDelta the bytes from there up to and including its "obj".
struct TObjPosInfo {
  int32_t ObjectNumber = 0;
  int32_t ObjectGenerationNumber = 0;
  int32_t ObjectPos = 0;
  int32_t ObjectDelta = 0;
};

}  // namespace vx
