// Page boxes, page size and the visible rectangle of the selected page.
#include <cmath>
#include <utility>

#include "core/ParentChain.h"
#include "core/uPDFParser.h"
#include "core/uPages.h"

namespace vx {

void TPages::ClearPageGeometry() {
  FPageWidth = 0;
  FPageHeight = 0;
  FPageBoxesLoaded = false;
  FHasMediaBox = FHasCropBox = FHasBleedBox = FHasTrimBox = FHasArtBox = false;
  FMediaBox = FCropBox = FBleedBox = FTrimBox = FArtBox = TPDFBox{};
}

void TPages::ReadPageBox(TPDFDictionary* Dict, const AnsiString& Key, bool& Has, TPDFBox& Box) {
  Box = TPDFBox{};
  Has = false;
  TPDFObject* found = FindInParentChain(Dict, Key, [](TPDFObject* v) { return IsArray(v); });
  if (!found) return;
  auto* arr = static_cast<TPDFArray*>(found);
  if (arr->ItemCount() != 4) {
    ShowError("Bad item count for PageBox: " + Key);
    return;
  }
  auto num = [arr](int32_t i) {
    TPDFObject* item = arr->GetArrayItem(i);
    return IsNumeric(item) ? item->NumValue() : 0.0f;
  };
  Box.BoxLeft = num(0);
  Box.BoxBottom = num(1);
  Box.BoxRight = num(2);
  Box.BoxTop = num(3);
  Has = true;
  if (Box.BoxRight < Box.BoxLeft) std::swap(Box.BoxLeft, Box.BoxRight);
  if (Box.BoxBottom > Box.BoxTop) std::swap(Box.BoxBottom, Box.BoxTop);
}

void TPages::LoadPageBoxes() {
  if (FPageBoxesLoaded) return;
  FPageBoxesLoaded = true;
  if (!FPageDict) return;
  ReadPageBox(FPageDict, "CropBox", FHasCropBox, FCropBox);
  ReadPageBox(FPageDict, "MediaBox", FHasMediaBox, FMediaBox);
  ReadPageBox(FPageDict, "BleedBox", FHasBleedBox, FBleedBox);
  ReadPageBox(FPageDict, "TrimBox", FHasTrimBox, FTrimBox);
  ReadPageBox(FPageDict, "ArtBox", FHasArtBox, FArtBox);
}

namespace {

bool IsZeroBox(const TPDFBox& b) {
  return b.BoxLeft == 0 && b.BoxRight == 0 && b.BoxTop == 0 && b.BoxBottom == 0;
}

}  // namespace

void TPages::CalcPageSize() {
  if (FPageWidth == 0 && FPageHeight == 0) {
    LoadPageBoxes();
    const TPDFBox& b = IsZeroBox(FCropBox) ? FMediaBox : FCropBox;
    FPageWidth = std::fabs(b.BoxRight - b.BoxLeft);
    FPageHeight = std::fabs(b.BoxBottom - b.BoxTop);
    // A CropBox reaching beyond the MediaBox is cut by it, as every reader does; one that
    // misses the MediaBox altogether keeps its own size.
    if (FHasMediaBox && FHasCropBox && !IsZeroBox(FCropBox)) {
      const float w = std::min(FMediaBox.BoxRight, FCropBox.BoxRight) - std::max(FMediaBox.BoxLeft, FCropBox.BoxLeft);
      const float h = std::min(FMediaBox.BoxTop, FCropBox.BoxTop) - std::max(FMediaBox.BoxBottom, FCropBox.BoxBottom);
      if (w > 0 && h > 0) {
        FPageWidth = w;
        FPageHeight = h;
      }
    }
  }
  if (FPageWidth == 0) FPageWidth = 612;
  if (FPageHeight == 0) FPageHeight = 792;
}

float TPages::GetPageWidth() {
  CalcPageSize();
  return FPageWidth;
}

float TPages::GetPageHeight() {
  CalcPageSize();
  return FPageHeight;
}

void TPages::GetPageRect(float& Left, float& Top, float& Right, float& Bottom) {
  LoadPageBoxes();
  // An all-zero CropBox counts as absent here too, as it does for the page size.
  const bool hasCrop = FHasCropBox && !IsZeroBox(FCropBox);
  if (FHasMediaBox && hasCrop) {
    Left = std::max(FMediaBox.BoxLeft, FCropBox.BoxLeft);
    Bottom = std::max(FMediaBox.BoxBottom, FCropBox.BoxBottom);
    Right = std::min(FMediaBox.BoxRight, FCropBox.BoxRight);
    Top = std::min(FMediaBox.BoxTop, FCropBox.BoxTop);
  } else if (hasCrop || FHasMediaBox) {
    const TPDFBox& b = hasCrop ? FCropBox : FMediaBox;
    Left = b.BoxLeft;
    Top = b.BoxTop;
    Right = b.BoxRight;
    Bottom = b.BoxBottom;
  } else {
    // A page without boxes has the default size, whether or not it was asked for first.
    CalcPageSize();
    Left = 0;
    Bottom = 0;
    Right = FPageWidth;
    Top = FPageHeight;
  }
}

TPDFDictionary* TPages::GetResourcesDict() {
  if (!FResourcesLooked) {
    FResourcesLooked = true;
    TPDFObject* res = FPDFDocument ? FPDFDocument->GetInheritedObject(FPageDict, "Resources")
                                   : nullptr;
    FResourcesDict = IsDictionary(res) ? static_cast<TPDFDictionary*>(res) : nullptr;
  }
  return FResourcesDict;
}

}  // namespace vx
