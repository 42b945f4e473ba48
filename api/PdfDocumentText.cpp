// The page text of the document object, through the text-extraction hook.
#include <atomic>

#include "api/intfPdfDocument.h"
#include "core/uPDFParser.h"
#include "core/uPages.h"
#include "platform/com/Bstr.h"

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
  return {};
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
