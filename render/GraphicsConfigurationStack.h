// The saved graphics states of one rasterizer, shared by every content walk it runs. Each walk
// brackets itself with BeginWalk / EndWalk: it can restore only the states it saved, and the
// states it leaves behind are dropped when it ends.
#pragma once

#include <cstdint>
#include <vector>

#include "render/GraphicsConfiguration.h"

namespace vx {

class TGraphicsConfigurationStack {
 public:
  // Copies kept at most. Saves beyond it are counted, so that their restores pair up, but keep
  // nothing: restoring one leaves the state as it is.
  static constexpr int32_t MaxDepth = 4096;
  // Entries added when fewer than two free ones remain.
  static constexpr int32_t ReserveStep = 100;

  // Where a walk started; handed back to EndWalk.
  struct TMark {
    int32_t Depth = 0;
    int32_t Floor = 0;
  };

  TGraphicsConfigurationStack() = default;
  TGraphicsConfigurationStack(const TGraphicsConfigurationStack&) = delete;
  TGraphicsConfigurationStack& operator=(const TGraphicsConfigurationStack&) = delete;

  // Saves a copy of State (`q`).
  void Push(const TGraphicsConfiguration& State);
  // Copies the running walk's latest save back into State and drops it (`Q`); True when State
  // was replaced. With no save of the running walk left, reports "Cannot restore Graphics State"
  // and changes nothing.
  bool Pop(TGraphicsConfiguration& State);

  // Saves outstanding, kept or not.
  int32_t Depth() const { return FGraphicsConfigurationCount + FUnkeptSaves; }
  // Saves kept as copies.
  int32_t Count() const { return FGraphicsConfigurationCount; }
  // Allocated entries not yet used.
  int32_t Reserved() const { return FReservedGraphicsConfiguration; }
  // Makes room for at least Count further copies (within MaxDepth).
  void ReserveGraphicsConfigurations(int32_t Count);

  // Starts a walk: saves made before it can no longer be restored until EndWalk.
  TMark BeginWalk();
  // Ends the walk begun with Mark: drops the saves it left and lets the enclosing walk restore
  // its own again.
  void EndWalk(const TMark& Mark);

 private:
  void DropTop();

  std::vector<TGraphicsConfiguration> FGraphicsConfigurationStack;
  int32_t FGraphicsConfigurationCount = 0;
  int32_t FReservedGraphicsConfiguration = 0;
  int32_t FUnkeptSaves = 0;
  int32_t FFloor = 0;
  bool FFullReported = false;
};

// BeginWalk on construction, EndWalk on destruction (also when the walk ends by an exception).
class TGraphicsWalkScope {
 public:
  explicit TGraphicsWalkScope(TGraphicsConfigurationStack& Stack) : FStack(Stack), FMark(Stack.BeginWalk()) {}
  ~TGraphicsWalkScope() { FStack.EndWalk(FMark); }
  TGraphicsWalkScope(const TGraphicsWalkScope&) = delete;
  TGraphicsWalkScope& operator=(const TGraphicsWalkScope&) = delete;

 private:
  TGraphicsConfigurationStack& FStack;
  TGraphicsConfigurationStack::TMark FMark;
};

}  // namespace vx
