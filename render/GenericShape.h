// A recorded outline: path commands in the shape's own coordinates, replayed through a matrix.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "render/ShapeCanvas.h"

namespace vx {

class TGenericShapeCommand {
 public:
  virtual ~TGenericShapeCommand() = default;
  virtual void Draw(TShapeCanvas& Canvas, const TPDFMatrix& Mat) const = 0;
  // The command's extent in the shape's coordinates; Rect is written only when True.
  virtual bool GetBounds(TRectF& Rect) const;

 protected:
  TGenericShapeCommand() = default;
};

enum class TDrawingOperationCommandType : uint16_t { ctBegin, ctClose, ctFill, ctStroke, ctStrokeAndFill };

class TDrawingOperationShapeCommand : public TGenericShapeCommand {
 public:
  explicit TDrawingOperationShapeCommand(TDrawingOperationCommandType Operation) : FOperation(Operation) {}
  void Draw(TShapeCanvas& Canvas, const TPDFMatrix& Mat) const override;
  TDrawingOperationCommandType FOperation;
};

class TPointShapeCommand : public TGenericShapeCommand {
 public:
  bool GetBounds(TRectF& Rect) const override;
  TGPPointF FPoint;

 protected:
  explicit TPointShapeCommand(TGPPointF Point) : FPoint(Point) {}
};

class TPoint2ShapeCommand : public TGenericShapeCommand {
 public:
  bool GetBounds(TRectF& Rect) const override;
  TGPPointF FPoint1, FPoint2;

 protected:
  TPoint2ShapeCommand(TGPPointF Point1, TGPPointF Point2) : FPoint1(Point1), FPoint2(Point2) {}
};

class TPoint3ShapeCommand : public TGenericShapeCommand {
 public:
  bool GetBounds(TRectF& Rect) const override;
  TGPPointF FPoint1, FPoint2, FPoint3;

 protected:
  TPoint3ShapeCommand(TGPPointF Point1, TGPPointF Point2, TGPPointF Point3)
      : FPoint1(Point1), FPoint2(Point2), FPoint3(Point3) {}
};

class TMoveToShapeCommand : public TPointShapeCommand {
 public:
  explicit TMoveToShapeCommand(TGPPointF Point) : TPointShapeCommand(Point) {}
  void Draw(TShapeCanvas& Canvas, const TPDFMatrix& Mat) const override;
};

class TLineToShapeCommand : public TPointShapeCommand {
 public:
  explicit TLineToShapeCommand(TGPPointF Point) : TPointShapeCommand(Point) {}
  void Draw(TShapeCanvas& Canvas, const TPDFMatrix& Mat) const override;
};

// FPoint1 the control point, FPoint2 the end point.
class TQBezierShapeCommand : public TPoint2ShapeCommand {
 public:
  TQBezierShapeCommand(TGPPointF Control, TGPPointF End) : TPoint2ShapeCommand(Control, End) {}
  void Draw(TShapeCanvas& Canvas, const TPDFMatrix& Mat) const override;
};

// FPoint1 and FPoint2 the control points, FPoint3 the end point.
class TBezierShapeCommand : public TPoint3ShapeCommand {
 public:
  TBezierShapeCommand(TGPPointF ControlA, TGPPointF ControlB, TGPPointF End)
      : TPoint3ShapeCommand(ControlA, ControlB, End) {}
  void Draw(TShapeCanvas& Canvas, const TPDFMatrix& Mat) const override;
};

// An image placed by FMat (the unit square to the shape's coordinates).
class TInlineImageShapeCommand : public TGenericShapeCommand {
 public:
  TInlineImageShapeCommand(std::unique_ptr<TShapeImage> Image, const TPDFMatrix& Mat)
      : FImage(std::move(Image)), FMat(Mat) {}
  void Draw(TShapeCanvas& Canvas, const TPDFMatrix& Mat) const override;
  bool GetBounds(TRectF& Rect) const override;
  std::unique_ptr<TShapeImage> FImage;
  TPDFMatrix FMat;
};

class TGenericShape {
 public:
  TGenericShape() = default;
  TGenericShape(const TGenericShape&) = delete;
  TGenericShape& operator=(const TGenericShape&) = delete;

  void BeginPath();
  void ClosePath();
  void FillPath();
  void StrokePath();
  void StrokeAndFillPath();
  void AddMoveToPath(float NewX, float NewY);
  void AddLineToPath(float EndX, float EndY);
  void AddQBezierToPath(float QX, float QY, float EndX, float EndY);
  void AddBezierToPath(float CtAX, float CtAY, float CtBX, float CtBY, float EndX, float EndY);
  // The shape takes the image over.
  void AddInlineImageToPath(std::unique_ptr<TShapeImage> Image, const TPDFMatrix& Mat);

  // Every command in order, nothing around them.
  void Draw(TShapeCanvas& Canvas, const TPDFMatrix& Mat) const;
  // The union of the commands' bounds; (0, 0, 0, 0) when none has any.
  TRectF Bounds() const;
  const std::vector<std::unique_ptr<TGenericShapeCommand>>& Commands() const { return FCommands; }

 private:
  std::vector<std::unique_ptr<TGenericShapeCommand>> FCommands;
};

}  // namespace vx
