// The page text of the document object: a text pass over the selected page (a hook set by
// tests takes its place).
#include <atomic>
#include <cmath>

#include "api/intfPdfDocument.h"
#include "core/uPDFParser.h"
#include "core/uPages.h"
#include "platform/com/Bstr.h"
#include "render/uPageText.h"
#include "render/uRasterizer.h"

namespace vx {
namespace {

std::atomic<TPageTextHook> g_pageTextHook{nullptr};

// The format an ExtractText option asks for; unknown options give plain words.
TTextExtractionOption OptionFormat(int32_t Option) {
  switch (Option) {
    case 1:
      return TTextExtractionOption::teWordsAndPositions;
    case 2:
      return TTextExtractionOption::teWordsAndPositionsAndFonts;
    default:
      return TTextExtractionOption::teWords;
  }
}

}  // namespace

void SetPageTextHook(TPageTextHook Hook) { g_pageTextHook.store(Hook); }

std::u16string PageText(const TPageTextRequest& Request) {
  if (TPageTextHook hook = g_pageTextHook.load()) return hook(Request);
  TPages* pages = Request.Document ? Request.Document->Pages() : nullptr;
  if (!pages || pages->PageNo() <= 0) return {};
  TPostScriptRasterizer rasterizer(Request.Document, TRasterizerMode::rmTextExtraction);
  rasterizer.FDestinationDevice = Request.Device;
  rasterizer.FOffsetX = static_cast<float>(Request.OffsetX);
  rasterizer.FOffsetY = static_cast<float>(Request.OffsetY);
  rasterizer.FFonts = Request.Fonts;
  rasterizer.ProcessCurrentPage(SilentMode.load(), true);
  TTextRecordArray words = rasterizer.FNativeTextRecord.TakeRecords();
  float left = 0, top = 0, right = 0, bottom = 0;
  pages->GetPageRect(left, top, right, bottom);
  return GetPageText(words, std::abs(bottom - top), std::u16string(Request.Delimiter), Request.Option);
}

HRESULT TPdfDocument::ExtractText(LONG Option, BSTR* Text) {
  // The default delimiter of the automation interface.
  com::TBstr delimiter(u";");
  return ExtractTextWithDelimiter(Option, delimiter.Get(), Text);
}

HRESULT TPdfDocument::ExtractTextWithDelimiter(LONG Option, BSTR Delimiter, BSTR* Text) {
  return SafeCall([&] {
    if (!Text) com::OleError("Invalid pointer", VXL_E_POINTER);
    *Text = nullptr;
    TPages* pages = FDocument->Pages();
    if (!pages || pages->PageNo() == 0) com::OleError("Operation canceled: no page is selected.", VXL_E_FAIL);
    const TPageTextRequest request{FDocument.get(),
                                   FFonts.get(),
                                   static_cast<float>(static_cast<double>(FDpi) * FZoom),
                                   FRotation,
                                   FOffsetX,
                                   FOffsetY,
                                   FRenderingMode,
                                   OptionFormat(Option),
                                   com::BstrView(Delimiter)};
    *Text = com::AllocBstr(PageText(request));
    if (!*Text) com::OleError("Out of memory", VXL_E_OUTOFMEMORY);
  });
}

}  // namespace vx
