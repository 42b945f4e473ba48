// The drawing layer's types under the names the renderer uses, the integer rectangle, and the
// conversions between the renderer's rectangles and colours and the drawing layer's.
#pragma once

#include <cstdint>

#include "core/uGlobals.h"
#include "platform/gdiplus/GdiPlus.h"
#include "render/ShapeCanvas.h"

namespace vx {

using TGPGraphics = gdip::Graphics;
using TGPGraphicsPath = gdip::GraphicsPath;
using TGPRegion = gdip::Region;
using TGPBrush = gdip::Brush;
using TGPImage = gdip::Image;
using TGPBitmap = gdip::Bitmap;
using TGPRectF = gdip::RectF;
using TGPRect = gdip::Rect;
using TSingleDynArray = TSingleArray;

// The platform's integer rectangle.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

// (X, Y, X + Width, Y + Height).
TRectF GPRectToRectF(const TGPRectF& R);
// The ordered form: the smaller corner and the absolute extents.
TGPRectF RectFToGPRect(const TRectF& R);

// The drawing layer's colour of a byte colour (alpha in the top byte, then red, green, blue).
constexpr gdip::Color ToGPColor(TARGBColorByte C) { return gdip::Color(C.Alpha, C.Red, C.Green, C.Blue); }

}  // namespace vx
