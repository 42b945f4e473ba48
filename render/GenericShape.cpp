#include <algorithm>

#include "render/GenericShape.h"

namespace vx {

namespace {

TGPPointF Apply(const TPDFMatrix& M, const TGPPointF& P) {
  TPointF q = TransformPoint(M, TPointF{P.X, P.Y});
  return TGPPointF(q.X, q.Y);
}

void Widen(TRectF& R, float X, float Y) {
  R.Left = std::min(R.Left, X);
  R.Right = std::max(R.Right, X);
  R.Top = std::min(R.Top, Y);
  R.Bottom = std::max(R.Bottom, Y);
}

TRectF PointRect(const TGPPointF& P) { return TRectF{P.X, P.Y, P.X, P.Y}; }

}  // namespace

bool TGenericShapeCommand::GetBounds(TRectF&) const { return false; }

void TDrawingOperationShapeCommand::Draw(TShapeCanvas& Canvas, const TPDFMatrix&) const {
  switch (FOperation) {
    case TDrawingOperationCommandType::ctBegin:
      Canvas.ResetPath();
      break;
    case TDrawingOperationCommandType::ctClose:
      Canvas.ClosePath();
      break;
    case TDrawingOperationCommandType::ctFill:
      Canvas.FillPath();
      Canvas.ResetPath();
      break;
    case TDrawingOperationCommandType::ctStroke:
      Canvas.StrokePath(1.0f, 1.0f);
      Canvas.ResetPath();
      break;
    case TDrawingOperationCommandType::ctStrokeAndFill:
      Canvas.StrokePath(1.0f, 1.0f);
      Canvas.FillPath();
      Canvas.ResetPath();
      break;
  }
}

bool TPointShapeCommand::GetBounds(TRectF& Rect) const {
  Rect = PointRect(FPoint);
  return true;
}

bool TPoint2ShapeCommand::GetBounds(TRectF& Rect) const {
  Rect = PointRect(FPoint1);
  Widen(Rect, FPoint2.X, FPoint2.Y);
  return true;
}

bool TPoint3ShapeCommand::GetBounds(TRectF& Rect) const {
  Rect = PointRect(FPoint1);
  Widen(Rect, FPoint2.X, FPoint2.Y);
  Widen(Rect, FPoint3.X, FPoint3.Y);
  return true;
}

void TMoveToShapeCommand::Draw(TShapeCanvas& Canvas, const TPDFMatrix& Mat) const {
  TGPPointF p = Apply(Mat, FPoint);
  Canvas.BeginSubPath(p.X, p.Y);
}

void TLineToShapeCommand::Draw(TShapeCanvas& Canvas, const TPDFMatrix& Mat) const {
  TGPPointF p = Apply(Mat, FPoint);
  Canvas.AddLineToPath(p.X, p.Y);
}

void TQBezierShapeCommand::Draw(TShapeCanvas& Canvas, const TPDFMatrix& Mat) const {
  TGPPointF q = Apply(Mat, FPoint1), e = Apply(Mat, FPoint2);
  Canvas.AddQBezierToPath(q.X, q.Y, e.X, e.Y);
}

void TBezierShapeCommand::Draw(TShapeCanvas& Canvas, const TPDFMatrix& Mat) const {
  TGPPointF a = Apply(Mat, FPoint1), b = Apply(Mat, FPoint2), e = Apply(Mat, FPoint3);
  Canvas.AddBezierToPath(a.X, a.Y, b.X, b.Y, e.X, e.Y);
}

void TInlineImageShapeCommand::Draw(TShapeCanvas& Canvas, const TPDFMatrix& Mat) const {
  if (FImage) Canvas.DrawShapeImage(*FImage, MultiplyMatrix(FMat, Mat));
}

bool TInlineImageShapeCommand::GetBounds(TRectF& Rect) const {
  // The image covers the unit square placed by FMat.
  Rect = PointRect(Apply(FMat, TGPPointF(0, 0)));
  for (TGPPointF corner : {TGPPointF(1, 0), TGPPointF(0, 1), TGPPointF(1, 1)}) {
    TGPPointF p = Apply(FMat, corner);
    Widen(Rect, p.X, p.Y);
  }
  return true;
}

void TGenericShape::BeginPath() {
  FCommands.push_back(std::make_unique<TDrawingOperationShapeCommand>(TDrawingOperationCommandType::ctBegin));
}
void TGenericShape::ClosePath() {
  FCommands.push_back(std::make_unique<TDrawingOperationShapeCommand>(TDrawingOperationCommandType::ctClose));
}
void TGenericShape::FillPath() {
  FCommands.push_back(std::make_unique<TDrawingOperationShapeCommand>(TDrawingOperationCommandType::ctFill));
}
void TGenericShape::StrokePath() {
  FCommands.push_back(std::make_unique<TDrawingOperationShapeCommand>(TDrawingOperationCommandType::ctStroke));
}
void TGenericShape::StrokeAndFillPath() {
  FCommands.push_back(
      std::make_unique<TDrawingOperationShapeCommand>(TDrawingOperationCommandType::ctStrokeAndFill));
}

void TGenericShape::AddMoveToPath(float NewX, float NewY) {
  FCommands.push_back(std::make_unique<TMoveToShapeCommand>(TGPPointF(NewX, NewY)));
}

void TGenericShape::AddLineToPath(float EndX, float EndY) {
  FCommands.push_back(std::make_unique<TLineToShapeCommand>(TGPPointF(EndX, EndY)));
}

void TGenericShape::AddQBezierToPath(float QX, float QY, float EndX, float EndY) {
  FCommands.push_back(std::make_unique<TQBezierShapeCommand>(TGPPointF(QX, QY), TGPPointF(EndX, EndY)));
}

void TGenericShape::AddBezierToPath(float CtAX, float CtAY, float CtBX, float CtBY, float EndX, float EndY) {
  FCommands.push_back(std::make_unique<TBezierShapeCommand>(TGPPointF(CtAX, CtAY), TGPPointF(CtBX, CtBY),
                                                            TGPPointF(EndX, EndY)));
}

void TGenericShape::AddInlineImageToPath(std::unique_ptr<TShapeImage> Image, const TPDFMatrix& Mat) {
  FCommands.push_back(std::make_unique<TInlineImageShapeCommand>(std::move(Image), Mat));
}

void TGenericShape::Draw(TShapeCanvas& Canvas, const TPDFMatrix& Mat) const {
  if (Canvas.TakeShape(*this, Mat)) return;
  for (const auto& command : FCommands) command->Draw(Canvas, Mat);
}

TRectF TGenericShape::Bounds() const {
  TRectF result;
  bool found = false;
  for (const auto& command : FCommands) {
    TRectF r;
    if (!command->GetBounds(r)) continue;
    if (!found) {
      result = r;
      found = true;
      continue;
    }
    result.Left = std::min(result.Left, r.Left);
    result.Top = std::min(result.Top, r.Top);
    result.Right = std::max(result.Right, r.Right);
    result.Bottom = std::max(result.Bottom, r.Bottom);
  }
  return result;
}

}  // namespace vx
