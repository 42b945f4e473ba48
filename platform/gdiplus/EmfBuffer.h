// An EMF file being built: libuemf's record list in memory, EMF+ records in comments.
#pragma once

#include <uemf.h>
#include <upmf.h>

#include <cstdlib>
#include <string_view>

#include "platform/SharedLibrary.h"

namespace vx::gdip {

#define VX_UEMF_FUNCTIONS(X) \
  X(U_EMRALPHABLEND_set) X(U_EMRBEGINPATH_set) X(U_EMRCLOSEFIGURE_set) \
  X(U_EMRCREATEBRUSHINDIRECT_set) X(U_EMRDELETEOBJECT_set) X(U_EMRENDPATH_set) X(U_EMREOF_set) \
  X(U_EMREXTCREATEPEN_set) X(U_EMRFILLPATH_set) X(U_EMRHEADER_set) X(U_EMRMOVETOEX_set) \
  X(U_EMRPOLYBEZIERTO_set) X(U_EMRPOLYLINETO_set) X(U_EMRRESTOREDC_set) X(U_EMRSAVEDC_set) \
  X(U_EMRSELECTCLIPPATH_set) X(U_EMRSELECTOBJECT_set) X(U_EMRSETBKMODE_set) \
  X(U_EMRSETMITERLIMIT_set) X(U_EMRSETPOLYFILLMODE_set) X(U_EMRSETWORLDTRANSFORM_set) \
  X(U_EMRSTRETCHDIBITS_set) X(U_EMRSTROKEPATH_set) X(U_PMF_ARGB_set) X(U_PMF_BITMAP_set) \
  X(U_PMF_BRUSH_set) X(U_PMF_COMPRESSEDIMAGE_set) X(U_PMF_GRAPHICSVERSION_set) \
  X(U_PMF_IMAGE_set) X(U_PMF_PATHPOINTTYPE_set) X(U_PMF_PATH_set) X(U_PMF_PENDATA_set) \
  X(U_PMF_PENOPTIONALDATA_set) X(U_PMF_PEN_set) X(U_PMF_POINTF_set) X(U_PMF_RECTF4_set) \
  X(U_PMF_SOLIDBRUSHDATA_set) X(U_PMR_DRAWIMAGE_set) X(U_PMR_DRAWPATH_set) \
  X(U_PMR_ENDOFFILE_set) X(U_PMR_FILLPATH_set) X(U_PMR_HEADER_set) X(U_PMR_OBJECT_PO_set) \
  X(U_PMR_RESETCLIP_set) X(U_PMR_SETCLIPPATH_set) X(U_PMR_write) X(U_PO_create) X(U_PO_free) \
  X(bitmapinfo_set) X(bitmapinfoheader_set) X(colorref3_set) X(emf_append) X(extlogpen_set) \
  X(logbrush_set)

struct TUemfFunctions {
  VX_UEMF_FUNCTIONS(VX_FUNCTION_MEMBER)
};
// libuemf, opened on first use; nullptr when it cannot be.
const TUemfFunctions* UemfFunctions();
// libuemf once a TEmfBuffer is valid (which needs it).
inline const TUemfFunctions& Uemf() { return *UemfFunctions(); }

class TEmfBuffer {
 public:
  TEmfBuffer() {
    if (UemfFunctions() == nullptr) return;
    FTrack.chunk = 1 << 16;
    FTrack.allocated = FTrack.chunk;
    FTrack.buf = static_cast<char*>(std::malloc(FTrack.allocated));
    FSum = Uemf().U_PO_create(nullptr, 1024, 0, U_PMR_HEADER_OID);
  }
  ~TEmfBuffer() {
    std::free(FTrack.buf);
    if (FSum) Uemf().U_PO_free(&FSum);
  }
  TEmfBuffer(const TEmfBuffer&) = delete;
  TEmfBuffer& operator=(const TEmfBuffer&) = delete;

  bool Valid() const { return FTrack.buf && FSum; }
  // Appends an EMF record made by a libuemf setter (taking it over); false when it is nil.
  bool Append(char* record) {
    return record && Uemf().emf_append(reinterpret_cast<PU_ENHMETARECORD>(record), &FTrack, U_REC_FREE) == 0;
  }
  // Appends an EMF+ record in its comment (U_PMR_write takes the record over).
  bool AppendPlus(U_PSEUDO_OBJ* record) { return record && Uemf().U_PMR_write(record, FSum, &FTrack) == 0; }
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
