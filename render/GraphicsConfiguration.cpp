#include <utility>

#include "render/GraphicsConfiguration.h"

namespace vx {

void ResetGraphicsConfiguration(TGraphicsConfiguration& State) {
  // The initial values are those of a new record; the fields that a reset leaves alone move over.
  // The colour spaces return to DeviceGray, which has no colour object.
  TGraphicsConfiguration fresh;
  fresh.ClipRegion = std::move(State.ClipRegion);
  fresh.LastPath = std::move(State.LastPath);
  fresh.HalfTone = State.HalfTone;
  fresh.RenderingIntent = std::move(State.RenderingIntent);
  fresh.FillPattern = std::move(State.FillPattern);
  fresh.FillPattern.FName.clear();
  fresh.StrokePattern = std::move(State.StrokePattern);
  fresh.StrokePattern.FName.clear();
  State = std::move(fresh);
}

}  // namespace vx
