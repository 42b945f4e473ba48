#include <algorithm>
#include <string>

#include "render/GraphicsConfigurationStack.h"

namespace vx {

void TGraphicsConfigurationStack::ReserveGraphicsConfigurations(int32_t Count) {
  if (Count <= 0 || FReservedGraphicsConfiguration >= Count) return;
  const int32_t size = FGraphicsConfigurationCount + FReservedGraphicsConfiguration;
  const int32_t newSize = std::min(size + Count, MaxDepth);
  if (newSize <= size) return;
  FGraphicsConfigurationStack.resize(static_cast<size_t>(newSize));
  FReservedGraphicsConfiguration = newSize - FGraphicsConfigurationCount;
}

void TGraphicsConfigurationStack::Push(const TGraphicsConfiguration& State) {
  if (FGraphicsConfigurationCount >= MaxDepth) {
    ++FUnkeptSaves;
    if (!FFullReported) {
      FFullReported = true;
      ShowError("Graphics State stack full: nested saves beyond " + std::to_string(MaxDepth) +
                " levels are not kept");
    }
    return;
  }
  if (FReservedGraphicsConfiguration < 2) ReserveGraphicsConfigurations(ReserveStep);
  // Assignment into a used slot reuses its string and array storage.
  FGraphicsConfigurationStack[static_cast<size_t>(FGraphicsConfigurationCount)] = State;
  ++FGraphicsConfigurationCount;
  --FReservedGraphicsConfiguration;
}

void TGraphicsConfigurationStack::DropTop() {
  if (FUnkeptSaves > 0) {
    --FUnkeptSaves;
    return;
  }
  TGraphicsConfiguration& top = FGraphicsConfigurationStack[static_cast<size_t>(--FGraphicsConfigurationCount)];
  ++FReservedGraphicsConfiguration;
  // The snapshots die with the save; the slot keeps only its storage.
  top.ClipRegion.reset();
  top.LastPath.reset();
}

bool TGraphicsConfigurationStack::Pop(TGraphicsConfiguration& State) {
  if (Depth() <= FFloor) {
    ShowError("Cannot restore Graphics State");
    return false;
  }
  if (FUnkeptSaves > 0) {
    --FUnkeptSaves;
    return false;
  }
  State = FGraphicsConfigurationStack[static_cast<size_t>(FGraphicsConfigurationCount - 1)];
  DropTop();
  return true;
}

TGraphicsConfigurationStack::TMark TGraphicsConfigurationStack::BeginWalk() {
  TMark mark{Depth(), FFloor};
  FFloor = mark.Depth;
  return mark;
}

void TGraphicsConfigurationStack::EndWalk(const TMark& Mark) {
  while (Depth() > Mark.Depth) DropTop();
  FFloor = std::min(Mark.Floor, Depth());
}

}  // namespace vx
