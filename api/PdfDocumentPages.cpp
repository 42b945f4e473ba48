// The document object's page selection, geometry, settings, description and metadata.
#include <cmath>
#include <limits>

#include "api/intfPdfDocument.h"
#include "core/uPDFParser.h"
#include "core/uPages.h"
#include "platform/com/Bstr.h"

namespace vx {
namespace {

// The information entries by description index 1 to 8.
constexpr const char* kDescriptionKeys[] = {"Author",  "Title",    "Subject",      "Keywords",
                                            "Creator", "Producer", "CreationDate", "ModDate"};

// Hands Text to the caller as a new BSTR.
void ReturnText(std::u16string_view Text, BSTR* Out) {
  *Out = com::AllocBstr(Text);
  if (!*Out) com::OleError("Out of memory", VXL_E_OUTOFMEMORY);
}

template <class T>
void ClearOut(T* Out) {
  if (!Out) com::OleError("Invalid pointer", VXL_E_POINTER);
  *Out = T{};
}

TPages& PagesOf(TPDFDocument& Document) {
  TPages* pages = Document.Pages();
  if (!pages) com::OleError("Invalid PDF document", VXL_E_FAIL);
  return *pages;
}

}  // namespace

int64_t TPdfDocument::PixelSize(bool Width) {
  TPages& pages = PagesOf(*FDocument);
  const int32_t rotation = AddRotation(FRotation, FDocument->GetPageRotation());
  const bool swapped = rotation == 90 || rotation == 270;
  const double points = (Width != swapped) ? pages.GetPageWidth() : pages.GetPageHeight();
  // Rounded half to even, then scaled by dpi/72 rounded half away from zero; computed in
  // doubles so that no zoom or resolution overflows.
  double v = std::nearbyint(points * FZoom);
  if (FDpi != 72) v = std::round(v * FDpi / 72.0);
  if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<int32_t>::max()))
    com::OleError("Page size out of range", VXL_E_INVALIDARG);
  return static_cast<int64_t>(v);
}

int32_t TPdfDocument::PixelWidth() { return static_cast<int32_t>(PixelSize(true)); }
int32_t TPdfDocument::PixelHeight() { return static_cast<int32_t>(PixelSize(false)); }

HRESULT TPdfDocument::get_PageCount(LONG* Value) {
  return SafeCall([&] {
    ClearOut(Value);
    TPages* pages = FDocument->Pages();
    *Value = pages ? pages->GetPageCount() : 0;
  });
}

HRESULT TPdfDocument::get_PageIndex(LONG* Value) {
  return SafeCall([&] {
    ClearOut(Value);
    TPages* pages = FDocument->Pages();
    *Value = pages ? pages->PageNo() : 0;
  });
}

HRESULT TPdfDocument::put_PageIndex(LONG Value) {
  return SafeCall([&] {
    TPages* pages = FDocument->Pages();
    if (pages && pages->PageNo() != Value) pages->SelectPage(Value);
    if (!pages || pages->PageNo() != Value)
      com::OleError("Cannot select page: " + std::to_string(Value), VXL_E_FAIL);
  });
}

HRESULT TPdfDocument::get_PageWidth(LONG* Value) {
  return SafeCall([&] {
    ClearOut(Value);
    *Value = PixelWidth();
  });
}

HRESULT TPdfDocument::get_PageHeight(LONG* Value) {
  return SafeCall([&] {
    ClearOut(Value);
    *Value = PixelHeight();
  });
}

HRESULT TPdfDocument::GetDescription(LONG Index, BSTR* Text) {
  return SafeCall([&] {
    ClearOut(Text);
    if (Index == 0)
      ReturnText(FDocument->Version(), Text);
    else if (Index >= 1 && Index <= 8)
      ReturnText(FDocument->GetPDFInformation(kDescriptionKeys[Index - 1]), Text);
    else
      ReturnText(u"", Text);
  });
}

HRESULT TPdfDocument::GetDocumentMetadata(BSTR* Text) {
  return SafeCall([&] {
    ClearOut(Text);
    ReturnText(FDocument->GetMetaData(), Text);
  });
}

HRESULT TPdfDocument::get_Resolution(ULONG* Value) {
  return SafeCall([&] {
    ClearOut(Value);
    *Value = FDpi;
  });
}

HRESULT TPdfDocument::put_Resolution(ULONG Value) {
  return SafeCall([&] {
    if (Value == 0) com::OleError("Invalid resolution value: null", VXL_E_INVALIDARG);
    FDpi = Value;
  });
}

HRESULT TPdfDocument::get_ZoomFactor(double* Value) {
  return SafeCall([&] {
    ClearOut(Value);
    *Value = FZoom;
  });
}

HRESULT TPdfDocument::put_ZoomFactor(double Value) {
  // Stored as given; the render judges the size it makes.
  return SafeCall([&] { FZoom = Value; });
}

HRESULT TPdfDocument::get_Rotation(LONG* Value) {
  return SafeCall([&] {
    ClearOut(Value);
    *Value = FRotation;
  });
}

HRESULT TPdfDocument::put_Rotation(LONG Value) {
  return SafeCall([&] { FRotation = NormalizeRotationAngle(Value); });
}

HRESULT TPdfDocument::SetOffsetX(LONG Value) {
  return SafeCall([&] { FOffsetX = Value; });
}

HRESULT TPdfDocument::SetOffsetY(LONG Value) {
  return SafeCall([&] { FOffsetY = Value; });
}

}  // namespace vx
