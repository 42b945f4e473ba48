// PDF arrays: items in order, held without ownership.
#include "core/Numbers.h"
#include "core/uPDFParser.h"

namespace vx {

void TPDFArray::Empty() { Clear(); }

void TPDFArray::Append(TPDFObject* Value) {
  if (FItemCount == FAllocatedItems) {
    int32_t grown = FAllocatedItems < 10 ? FAllocatedItems + 1 : RoundToInt(FAllocatedItems * 1.1);
    if (grown <= FAllocatedItems) grown = FAllocatedItems + 1;
    Items.resize(static_cast<size_t>(grown), nullptr);
    FAllocatedItems = grown;
  }
  Items[static_cast<size_t>(FItemCount)] = Value;
  ++FItemCount;
  ClearCache();
}

bool TPDFArray::HasChild(const TPDFObject* AObject) const {
  for (int32_t i = 0; i < FItemCount; ++i)
    if (Items[static_cast<size_t>(i)] == AObject) return true;
  return false;
}

void TPDFArray::Remove(int32_t Index) {
  if (Index < 0 || Index >= FItemCount) return;
  // Handed over while still held here, so the registry keeps it while this array is registered.
  if (FPDFDocument) FPDFDocument->RemoveObject(Items[static_cast<size_t>(Index)]);
  auto first = Items.begin() + Index;
  std::move(first + 1, Items.begin() + FItemCount, first);
  --FItemCount;
  Items[static_cast<size_t>(FItemCount)] = nullptr;
  ClearCache();
}

void TPDFArray::Clear() {
  if (FPDFDocument)
    for (int32_t i = 0; i < FItemCount; ++i) FPDFDocument->RemoveObject(Items[static_cast<size_t>(i)]);
  Items.clear();
  Items.shrink_to_fit();
  FItemCount = 0;
  FAllocatedItems = 0;
  ClearCache();
}

}  // namespace vx
