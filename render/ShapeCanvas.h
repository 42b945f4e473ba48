// What a recorded shape replays into: the path operations of a drawing surface, and the image
// that a shape can own.
#pragma once

#include <cstdint>

#include "core/uGlobals.h"
#include "core/uPDFMatrix.h"
#include "platform/gdiplus/GdiPlusTypes.h"

namespace vx {

using TGPPointF = gdip::PointF;

class TShapeCanvas;
class TGenericShape;

// An image held by a shape (a glyph procedure's surface); the shape owns it.
class TShapeImage {
 public:
  virtual ~TShapeImage() = default;
  // Draws the image over the unit square placed by Mat.
  virtual TLumarexStatus DrawImage(TShapeCanvas& Canvas, const TPDFMatrix& Mat, bool ForceHQ, float DPI,
                                   uint8_t Alpha) = 0;
};

// Points arrive already transformed into the canvas's path space.
class TShapeCanvas {
 public:
  virtual ~TShapeCanvas() = default;
  virtual void BeginSubPath(float X, float Y) = 0;
  virtual void AddLineToPath(float EndX, float EndY) = 0;
  virtual void AddQBezierToPath(float QX, float QY, float EndX, float EndY) = 0;
  virtual void AddBezierToPath(float CtAX, float CtAY, float CtBX, float CtBY, float EndX, float EndY) = 0;
  virtual void ClosePath() = 0;
  // Ends the path: a pending clip is applied, then the path is emptied.
  virtual void ResetPath() = 0;
  virtual void FillPath() = 0;
  virtual void StrokePath(float PenScaleX, float PenScaleY) = 0;
  // A shape's image: high-quality interpolation, no device resolution, opaque.
  virtual void DrawShapeImage(TShapeImage& Image, const TPDFMatrix& Mat) {
    Image.DrawImage(*this, Mat, true, 0.0f, 255);
  }
  // A whole shape about to be replayed through Mat: True when the canvas took it itself.
  virtual bool TakeShape(const TGenericShape& Shape, const TPDFMatrix& Mat) {
    (void)Shape;
    (void)Mat;
    return false;
  }

 protected:
  TShapeCanvas() = default;
  TShapeCanvas(const TShapeCanvas&) = default;
  TShapeCanvas& operator=(const TShapeCanvas&) = default;
};

}  // namespace vx
