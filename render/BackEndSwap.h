// Holds another back end in the rasterizer's place for its lifetime.
#pragma once

#include <memory>
#include <utility>

#include "render/GDIPRendering.h"

namespace vx {

class TBackEndSwap {
 public:
  TBackEndSwap(std::unique_ptr<TGDIPRendering>& Slot, std::unique_ptr<TGDIPRendering>& Other)
      : FSlot(Slot), FOther(Other) {
    std::swap(FSlot, FOther);
  }
  ~TBackEndSwap() { std::swap(FSlot, FOther); }
  TBackEndSwap(const TBackEndSwap&) = delete;
  TBackEndSwap& operator=(const TBackEndSwap&) = delete;

 private:
  std::unique_ptr<TGDIPRendering>& FSlot;
  std::unique_ptr<TGDIPRendering>& FOther;
};

}  // namespace vx
