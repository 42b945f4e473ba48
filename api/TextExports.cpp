// The page text, the text of a rectangle and search, over the selected page's word cache.
#include <cmath>
#include <exception>
#include <iterator>
#include <memory>
#include <string>

#include "api/ExportGuard.h"
#include "core/PDFDocument.h"
#include "core/uPages.h"
#include "render/uRasterizer.h"

namespace vx {
namespace {

// The words of the selected page, extracted on first use; nil without a page. PageHeight is
// the height the outputs turn y with.
const TTextRecordArray* PageWords(TQORVA& q, float& PageHeight) {
  q.EnsurePageSelected();
  TPages* pages = q.Pages();
  if (!pages || pages->PageNo() <= 0) return nullptr;
  const int32_t pageNo = pages->PageNo();
  // Only the selected page's words are kept: a document read page by page holds one page's.
  for (auto it = q.FPageText.begin(); it != q.FPageText.end();)
    it = it->first == pageNo ? std::next(it) : q.FPageText.erase(it);
  TTextRecordStruct& entry = q.FPageText[pageNo];
  float left = 0, top = 0, right = 0, bottom = 0;
  pages->GetPageRect(left, top, right, bottom);
  PageHeight = std::abs(bottom - top);
  if (entry.Length == -1) {
    try {
      TPostScriptRasterizer rasterizer(q.FPDF.get(), TRasterizerMode::rmTextExtraction);
      rasterizer.FDestinationDevice = q.FRenderingMode;
      rasterizer.FOffsetX = static_cast<float>(q.FOffsetX);
      rasterizer.FOffsetY = static_cast<float>(q.FOffsetY);
      rasterizer.FFonts = q.FFonts.get();
      rasterizer.ProcessCurrentPage(SilentMode.load(), true);
      entry.TextRecordArray = rasterizer.FNativeTextRecord.TakeRecords();
      entry.Length = int32_t(entry.TextRecordArray.size());
    } catch (const std::exception& e) {
      ShowError(std::string("PDF rendering error code GetPageText:") + e.what());
      entry.TextRecordArray.clear();
    }
  }
  return &entry.TextRecordArray;
}

}  // namespace
}  // namespace vx

using namespace vx;

extern "C" VXL_API const char16_t* VXL_CALL VEXLARION_GetTextW2(VXL_HANDLE h) {
  return WithHandle(h, EmptyExportString(), [](TQORVA& q) -> const char16_t* {
    float ph = 0;
    const TTextRecordArray* words = PageWords(q, ph);
    if (!words) return q.ReturnString(u"");
    TTextRecordArray& w = const_cast<TTextRecordArray&>(*words);
    return q.ReturnString(GetPageText(w, ph, q.FFieldDelimiter, q.FTextExtractOption));
  });
}

extern "C" VXL_API const char16_t* VXL_CALL VEXLARION_GetTextAreaW(VXL_HANDLE h, float Left, float Top, float Width,
                                                                  float Height) {
  return WithHandle(h, EmptyExportString(), [&](TQORVA& q) -> const char16_t* {
    float ph = 0;
    const TTextRecordArray* words = PageWords(q, ph);
    if (!words) return q.ReturnString(u"");
    return q.ReturnString(GetPageText(*words, ph, Left, Top, Width, Height));
  });
}

extern "C" VXL_API uint8_t VXL_CALL VEXLARION_FindTextW(VXL_HANDLE h, const char16_t* Text, VXL_BOOL32 CaseSensitive,
                                                        float* Left, float* Top, float* Width, float* Height,
                                                        int32_t Occurence, int32_t* Index) {
  if (!Text || !Left || !Top || !Width || !Height || !Index) return 0;
  return WithHandle(h, uint8_t{0}, [&](TQORVA& q) -> uint8_t {
    float ph = 0;
    const TTextRecordArray* words = PageWords(q, ph);
    if (!words) return 0;
    float l = *Left, t = *Top, w = *Width, hh = *Height;
    int32_t index = *Index;
    const bool cs = (static_cast<uint32_t>(CaseSensitive) & 0xFF) != 0;
    if (!FindText(*words, ph, Text, cs, l, t, w, hh, Occurence, index)) return 0;
    *Left = l;
    *Top = t;
    *Width = w;
    *Height = hh;
    *Index = index;
    return 1;
  });
}
