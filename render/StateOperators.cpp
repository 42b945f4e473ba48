// Graphics-state operators of the walk: save and restore, line dash, and the shared helpers.
#include <string>

#include "render/uGDIPDrawing.h"
#include "render/uRasterizer.h"

namespace vx {

TPointF TPostScriptRasterizer::TransformByCTM(const TContentWalk& Walk, float X, float Y) {
  return TransformPoint(Walk.CTM, TPointF{X, Y});
}

// Fill alpha 128 gives 128 under Normal or an empty mode, but 255 under any other, such as
// Multiply.
uint8_t TPostScriptRasterizer::GetImageAlpha() const {
  const AnsiString& mode = FGraphicsConfiguration.BlendMode;
  return mode.empty() || mode == "Normal" ? FGraphicsConfiguration.FillColor.Alpha : 255;
}

// Saves the state, with clip and path snapshots only when the walk can draw. Walk.CTM is the live
// matrix, so it is copied in here and handed back by PopGraphicsConfiguration.
void TPostScriptRasterizer::PushGraphicsConfiguration(TContentWalk& Walk) {
  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  if (CanDraw(Walk)) {
    gc.ClipRegion = FGDIPRendering->GetCurrentClipRegion();
    gc.LastPath = FGDIPRendering->CopyCurrentPath();
  }
  gc.CTM = Walk.CTM;
  FGraphicsConfigurationStack.Push(gc);
  // The snapshots live on in the saved copy only.
  gc.ClipRegion.reset();
  gc.LastPath.reset();
}

void TPostScriptRasterizer::PopGraphicsConfiguration(TContentWalk& Walk) {
  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  // With nothing saved, the matrix, clip and path all stay as they are.
  if (!FGraphicsConfigurationStack.Pop(gc)) return;
  Walk.CTM = gc.CTM;
  if (CanDraw(Walk)) {
    FGDIPRendering->SetCurrentPath(std::move(gc.LastPath));
    // Replace, not intersect: a restore must be able to widen a clip narrowed since the save.
    if (gc.ClipRegion) FGDIPRendering->SetClippingRegion(*gc.ClipRegion, gdip::CombineModeReplace);
  }
  gc.ClipRegion.reset();
  gc.LastPath.reset();
}

// The phase comes from the tokenizer's stack, the lengths from the array the walk has collected.
void TPostScriptRasterizer::SetDash(TContentWalk& Walk) {
  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  TAnsiStringStack& items = Walk.PendingArray;
  gc.DashPhase = Walk.Tokenizer.PopSingle();
  const int32_t count = items.Count;
  gc.DashArray.clear();
  if (count == 1) {
    const float v = PDFStrToFloat(items.Entries[0]);
    // One length serves for both dash and gap: [3] becomes 3, 3.
    gc.DashArray = {v, v};
  } else {
    if (count % 2 != 0)
      ShowError("Unexpected array length for line dash pattern: " + std::to_string(count));
    gc.DashArray.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      const float v = PDFStrToFloat(items.Entries[static_cast<size_t>(i)]);
      // Here a zero length is stored as 1, so [0 4] becomes 1, 4.
      gc.DashArray.push_back(v == 0 ? 1.0f : v);
    }
  }
  gc.DashEntries = static_cast<int32_t>(gc.DashArray.size());
  // Emptied once used, or the next array would start with these entries.
  for (int32_t i = 0; i < items.Count; ++i) items.Entries[static_cast<size_t>(i)].clear();
  items.Count = 0;
}

}  // namespace vx
