// Page count, selection and geometry of the selected page.
#include "api/ExportGuard.h"
#include "core/uPDFParser.h"
#include "core/uPages.h"

using namespace vx;

extern "C" VXL_API int32_t VXL_CALL VEXLARION_PageCount2(VXL_HANDLE h) {
  return WithHandle(h, int32_t{0}, [](TQORVA& q) {
    TPages* pages = q.Pages();
    return pages ? pages->GetPageCount() : 0;
  });
}

extern "C" VXL_API int32_t VXL_CALL VEXLARION_SelectPage2(VXL_HANDLE h, int32_t PageNo) {
  return WithHandle(h, int32_t{0}, [PageNo](TQORVA& q) {
    TPages* pages = q.Pages();
    // Page 0 is "no page": it is never a page that can be selected.
    if (!pages || PageNo < 1) return 0;
    if (pages->PageNo() != PageNo) pages->SelectPage(PageNo);
    return pages->PageNo() == PageNo ? 1 : 0;
  });
}

extern "C" VXL_API int32_t VXL_CALL VEXLARION_GetCurrentPage(VXL_HANDLE h) {
  return WithHandle(h, int32_t{0}, [](TQORVA& q) {
    TPages* pages = q.Pages();
    return pages ? pages->PageNo() : 0;
  });
}

extern "C" VXL_API double VXL_CALL VEXLARION_PageWidth2(VXL_HANDLE h) {
  return WithHandle(h, 0.0, [](TQORVA& q) {
    q.EnsurePageSelected();
    TPages* pages = q.Pages();
    return pages ? static_cast<double>(pages->GetPageWidth()) : 0.0;
  });
}

extern "C" VXL_API double VXL_CALL VEXLARION_PageHeight2(VXL_HANDLE h) {
  return WithHandle(h, 0.0, [](TQORVA& q) {
    q.EnsurePageSelected();
    TPages* pages = q.Pages();
    return pages ? static_cast<double>(pages->GetPageHeight()) : 0.0;
  });
}

extern "C" VXL_API int32_t VXL_CALL VEXLARION_PageRotation2(VXL_HANDLE h) {
  return WithHandle(h, int32_t{0}, [](TQORVA& q) {
    q.EnsurePageSelected();
    return q.Pages() ? q.FPDF->GetPageRotation() : 0;
  });
}
