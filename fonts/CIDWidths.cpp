// The /W array of a CID font expanded into (CID, width) pairs.
#include <algorithm>

#include "core/Numbers.h"
#include "core/PDFObjects.h"
#include "fonts/FontCMap.h"

namespace vx {

namespace {

// Walks the array with one cursor over two kinds of entry: a first CID with a list of widths, and
// a first and last CID with one shared width. AppendWidths expands the lists, DecodeCIDWidths the
// ranges, and both append to the same output, whose size bounds every loop. An entry of the wrong
// kind ends the walk, and the pairs gathered so far are returned.
constexpr int64_t kMaxCID = 65535;
// Most pairs one array yields (a CID may be listed more than once).
constexpr size_t kMaxPairs = 1 << 20;

bool IsNumber(const TPDFObject* O) { return O && O->DataType() == TPDFDataType::dtNumeric; }

void AppendWidths(int64_t First, const TPDFArray& Widths, TCIDs& Out) {
  for (int32_t j = 0; j < Widths.ItemCount() && Out.size() < kMaxPairs; ++j) {
    const TPDFObject* w = Dereference(Widths.GetArrayItem(j));  // widths may be indirect numbers
    // The position gives the CID even where an item is skipped: 10 with [500 /x 600] yields (10,
    // 500) and (12, 600).
    const int64_t cid = First + j;
    if (IsNumber(w) && cid >= 0 && cid <= kMaxCID)
      Out.push_back({static_cast<int32_t>(cid), RoundToInt(w->NumValue())});
  }
}

}  // namespace

TCIDs DecodeCIDWidths(TPDFArray* W) {
  TCIDs out;
  if (!W) return out;
  int32_t i = 0;
  while (i < W->ItemCount() - 1 && out.size() < kMaxPairs) {
    TPDFObject* first = W->GetArrayItem(i);
    if (!IsNumber(first)) break;
    const int64_t lo = RoundToInt(first->NumValue());
    TPDFObject* next = W->GetArrayItem(i + 1);
    if (IsNumber(next)) {
      const int64_t hi = RoundToInt(next->NumValue());
      const TPDFObject* width = Dereference(W->GetArrayItem(i + 2));
      if (lo > hi || !IsNumber(width)) break;
      const int32_t w = RoundToInt(width->NumValue());
      // Both bounds are clipped before the loop, so a range from -5 to 2000000000 takes at most
      // 65536 steps.
      for (int64_t c = std::max<int64_t>(lo, 0); c <= std::min(hi, kMaxCID) && out.size() < kMaxPairs; ++c)
        out.push_back({static_cast<int32_t>(c), w});
      i += 3;
    } else if (next && next->ObjectClass() == TPDFObjectClass::ocArray) {
      AppendWidths(lo, *static_cast<TPDFArray*>(next), out);
      i += 2;
    } else if (next && next->DataType() == TPDFDataType::dtReference) {
      TPDFObject* target = next->GetReferencedObject();
      if (!target || target->ObjectClass() != TPDFObjectClass::ocArray) {
        ShowError("DecodeCIDWidths: Unknown reference type");
        break;
      }
      AppendWidths(lo, *static_cast<TPDFArray*>(target), out);
      i += 2;
    } else {
      ShowError("DecodeCIDWidths: Unknown entry type");
      break;
    }
  }
  return out;
}

}  // namespace vx
