// Keeps the drawing layer started for a benchmark.
#pragma once

#include <cstdint>

#include "platform/gdiplus/GdiPlus.h"

namespace vxbench {

struct DrawingLayer {
  DrawingLayer() {
    vx::gdip::GdiplusStartupInput in;
    vx::gdip::GdiplusStartup(&token, &in, nullptr);
  }
  ~DrawingLayer() { vx::gdip::GdiplusShutdown(token); }
  DrawingLayer(const DrawingLayer&) = delete;
  DrawingLayer& operator=(const DrawingLayer&) = delete;
  uintptr_t token = 0;
};

}  // namespace vxbench
