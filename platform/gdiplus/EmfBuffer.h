// An EMF file being built: libuemf's record list in memory, EMF+ records in comments.
#pragma once

#include <uemf.h>
#include <upmf.h>

#include <cstdlib>
#include <string_view>

namespace vx::gdip {

class TEmfBuffer {
 public:
  TEmfBuffer() {
    FTrack.chunk = 1 << 16;
    FTrack.allocated = FTrack.chunk;
    FTrack.buf = static_cast<char*>(std::malloc(FTrack.allocated));
    FSum = U_PO_create(nullptr, 1024, 0, U_PMR_HEADER_OID);
  }
  ~TEmfBuffer() {
    std::free(FTrack.buf);
    U_PO_free(&FSum);
  }
  TEmfBuffer(const TEmfBuffer&) = delete;
  TEmfBuffer& operator=(const TEmfBuffer&) = delete;

  bool Valid() const { return FTrack.buf && FSum; }
  // Appends an EMF record made by a libuemf setter (taking it over); false when it is nil.
  bool Append(char* record) {
    return record && emf_append(reinterpret_cast<PU_ENHMETARECORD>(record), &FTrack, U_REC_FREE) == 0;
  }
  // Appends an EMF+ record in its comment (U_PMR_write takes the record over).
  bool AppendPlus(U_PSEUDO_OBJ* record) { return record && U_PMR_write(record, FSum, &FTrack) == 0; }
  EMFTRACK& Track() { return FTrack; }

  // The finished bytes: the header's byte, record and handle counts filled in.
  std::string_view Finish(uint32_t handles) {
    auto* header = reinterpret_cast<U_EMRHEADER*>(FTrack.buf);
    header->nBytes = static_cast<uint32_t>(FTrack.used);
    header->nRecords = FTrack.records;
    header->nHandles = handles;
    return std::string_view(FTrack.buf, FTrack.used);
  }

 private:
  EMFTRACK FTrack{};
  U_PSEUDO_OBJ* FSum = nullptr;
};

}  // namespace vx::gdip
