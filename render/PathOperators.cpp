// Path construction, painting and clipping operators, and painting the current path.
#include <cmath>

#include "render/TilePainting.h"
#include "render/uGDIPDrawing.h"
#include "render/uRasterizer.h"

namespace vx {

void TPostScriptRasterizer::PathOperator(TContentOperator Op, TContentWalk& Walk) {
  using enum TContentOperator;
  TTokenizer& tokenizer = Walk.Tokenizer;
  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  const bool draw = CanDraw(Walk);
  TGDIPRendering* be = FGDIPRendering.get();
  switch (Op) {
    case opm: {
      const float y = tokenizer.PopSingle(), x = tokenizer.PopSingle();
      const TPointF p = TransformByCTM(Walk, x, y);
      gc.X = p.X;
      gc.Y = p.Y;
      Walk.SubpathStart = p;
      if (draw) be->BeginSubPath(p.X, p.Y);
      break;
    }
    case opl: {
      const float y = tokenizer.PopSingle(), x = tokenizer.PopSingle();
      const TPointF p = TransformByCTM(Walk, x, y);
      gc.X = p.X;
      gc.Y = p.Y;
      if (draw) be->AddLineToPath(p.X, p.Y);
      break;
    }
    case oph:
      // The current point returns to where the subpath began; a segment that follows starts a
      // new subpath there.
      gc.X = Walk.SubpathStart.X;
      gc.Y = Walk.SubpathStart.Y;
      if (draw) {
        be->ClosePath();
        be->BeginSubPath(gc.X, gc.Y);
      }
      break;
    case opre: {
      const float h = tokenizer.PopSingle(), w = tokenizer.PopSingle();
      const float y = tokenizer.PopSingle(), x = tokenizer.PopSingle();
      const TPointF p0 = TransformByCTM(Walk, x, y);
      gc.X = p0.X;
      gc.Y = p0.Y;
      Walk.SubpathStart = p0;
      if (draw) {
        const TPointF p1 = TransformByCTM(Walk, x + w, y);
        const TPointF p2 = TransformByCTM(Walk, x + w, y + h);
        const TPointF p3 = TransformByCTM(Walk, x, y + h);
        be->BeginSubPath(p0.X, p0.Y);
        be->AddLineToPath(p1.X, p1.Y);
        be->AddLineToPath(p2.X, p2.Y);
        be->AddLineToPath(p3.X, p3.Y);
        be->ClosePath();
        be->BeginSubPath(p0.X, p0.Y);
      }
      break;
    }
    case opc: {
      const float y3 = tokenizer.PopSingle(), x3 = tokenizer.PopSingle();
      const float y2 = tokenizer.PopSingle(), x2 = tokenizer.PopSingle();
      const float y1 = tokenizer.PopSingle(), x1 = tokenizer.PopSingle();
      const TPointF p3 = TransformByCTM(Walk, x3, y3);
      if (draw) {
        const TPointF p1 = TransformByCTM(Walk, x1, y1);
        const TPointF p2 = TransformByCTM(Walk, x2, y2);
        be->AddBezierToPath(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y);
      }
      gc.X = p3.X;
      gc.Y = p3.Y;
      break;
    }
    case opv: {
      const float y3 = tokenizer.PopSingle(), x3 = tokenizer.PopSingle();
      const float y2 = tokenizer.PopSingle(), x2 = tokenizer.PopSingle();
      const TPointF p3 = TransformByCTM(Walk, x3, y3);
      if (draw) {
        const TPointF p2 = TransformByCTM(Walk, x2, y2);
        be->AddBezierToPath(gc.X, gc.Y, p2.X, p2.Y, p3.X, p3.Y);
      }
      gc.X = p3.X;
      gc.Y = p3.Y;
      break;
    }
    case opy: {
      const float y3 = tokenizer.PopSingle(), x3 = tokenizer.PopSingle();
      const float y1 = tokenizer.PopSingle(), x1 = tokenizer.PopSingle();
      const TPointF p3 = TransformByCTM(Walk, x3, y3);
      if (draw) {
        const TPointF p1 = TransformByCTM(Walk, x1, y1);
        be->AddBezierToPath(p1.X, p1.Y, p3.X, p3.Y, p3.X, p3.Y);
      }
      gc.X = p3.X;
      gc.Y = p3.Y;
      break;
    }
    default:
      break;
  }
}

void TPostScriptRasterizer::PaintOperator(TContentOperator Op, TContentWalk& Walk) {
  using enum TContentOperator;
  if (!CanDraw(Walk)) return;
  TGDIPRendering* be = FGDIPRendering.get();
  if (Op != opn && Op != opW && Op != opWStar && TransparencyInForce(Walk)) {
    const bool stroke = Op != opf && Op != opF && Op != opfStar;
    PaintTransparent(Walk, PaintedArea(*be, be->CurrentPath(), stroke ? StrokeReach(Walk.CTM) : 1),
                     [&] { PaintOperator(Op, Walk); });
    EndPath();
    return;
  }
  switch (Op) {
    case opS:
      StrokeCurrentPath(Walk);
      break;
    case ops:
      be->ClosePath();
      StrokeCurrentPath(Walk);
      break;
    case opf:
    case opF:
      FillCurrentPath(Walk, gdip::FillModeWinding);
      break;
    case opfStar:
      FillCurrentPath(Walk, gdip::FillModeAlternate);
      break;
    case opB:
      FillCurrentPath(Walk, gdip::FillModeWinding);
      StrokeCurrentPath(Walk);
      break;
    case opBStar:
      FillCurrentPath(Walk, gdip::FillModeAlternate);
      StrokeCurrentPath(Walk);
      break;
    case opb:
      be->ClosePath();
      FillCurrentPath(Walk, gdip::FillModeWinding);
      StrokeCurrentPath(Walk);
      break;
    case opbStar:
      be->ClosePath();
      FillCurrentPath(Walk, gdip::FillModeAlternate);
      StrokeCurrentPath(Walk);
      break;
    case opn:
      break;
    case opW:
      be->SetClippingPath(gdip::FillModeWinding);
      return;  // the clip applies when the path ends
    case opWStar:
      be->SetClippingPath(gdip::FillModeAlternate);
      return;
    default:
      return;
  }
  EndPath();
}

void TPostScriptRasterizer::EndPath() { FGDIPRendering->ResetPath(); }

void TPostScriptRasterizer::FillCurrentPath(TContentWalk& Walk, int32_t FillMode) {
  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  FGDIPRendering->SetFillMode(static_cast<gdip::FillMode>(FillMode));
  if (gc.FillColorSpace.ColorSpace == TPdfColorSpace::csPattern) {
    const AnsiString name = gc.FillPattern.FName;
    PushGraphicsConfiguration(Walk);
    const bool painted = ApplyPattern(Walk, name);
    PopGraphicsConfiguration(Walk);
    if (painted) return;
  }
  FGDIPRendering->SetFillColor(FGraphicsConfiguration.FillColor);
  FGDIPRendering->FillPath();
}

void TPostScriptRasterizer::StrokeCurrentPath(TContentWalk& Walk) {
  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  TGDIPRendering* be = FGDIPRendering.get();
  be->SetStrokeColor(gc.StrokeColor);
  be->SetFillColor(gc.FillColor);
  be->SetLineWidth(gc.LineWidth);
  be->SetLineJoinStyle(gc.LineJoin);
  be->SetLineCapStyle(gc.LineCap);
  be->SetMiterLimit(gc.MiterLimit);

  bool smoothingOff = false;
  if (gc.DashEntries > 0) {
    // Dashes are user-space lengths, counted in line widths; the back end lays them out in the
    // pen's space. Thin dashed lines are drawn without anti-aliasing.
    be->SetLineDash(gc.DashArray, gc.DashPhase, TGDIPRendering::DashScaleFor(gc.LineWidth));
    if (be->IsThinLine(Walk.CTM)) {
      smoothingOff = true;
      be->SetSmoothingMode(gdip::SmoothingModeDefault);
    }
  } else {
    be->ClearLineDash();
  }

  bool painted = false;
  if (gc.StrokeColorSpace.ColorSpace == TPdfColorSpace::csPattern) {
    const AnsiString name = gc.StrokePattern.FName;
    PushGraphicsConfiguration(Walk);
    painted = ApplyPattern(Walk, name, true);
    PopGraphicsConfiguration(Walk);
  }
  // The pen is shaped by the whole CTM, so a rotated or skewed CTM keeps the width it gives.
  if (!painted) be->StrokePath(Walk.CTM);
  if (smoothingOff) be->SetSmoothingMode(gdip::SmoothingModeAntiAlias);
}

}  // namespace vx
