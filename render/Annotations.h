// Which annotations a device shows, and where an appearance lands in its annotation's rectangle.
#pragma once

#include <cstdint>

#include "core/PDFObjects.h"
#include "core/uGlobals.h"
#include "core/uPDFMatrix.h"

namespace vx {

// The annotation flags consulted: Hidden, Print and NoView.
constexpr int32_t kAnnotHidden = 2;
constexpr int32_t kAnnotPrint = 4;
// Kept upright on a rotated page, turned about its rectangle's upper-left corner.
constexpr int32_t kAnnotNoRotate = 16;
constexpr int32_t kAnnotNoView = 32;

// Screens show what is neither Hidden nor NoView, printers what is Print and not Hidden; a
// device that does not care shows nothing.
bool AnnotationShown(int32_t Flags, TRasterizerDestDev Device);

// The bounds of the four corners of Box through M (Left/Bottom the minima, Right/Top the maxima).
TRectF TransformedBounds(const TPDFMatrix& M, const TRectF& Box);

// [sx 0 0 sy tx ty] mapping Box (already through the appearance's matrix) onto Rect: the scales
// match the sizes, the lower-left corners meet (tx = Rect.ll.x - sx * Box.ll.x, likewise ty).
// False when either box has no width or no height, or the scale is not finite.
bool AppearancePlacement(const TRectF& Rect, const TRectF& Box, TPDFMatrix& Place);

// The matrix that turns an annotation about the upper-left corner of Rect against the page's
// rotation (degrees clockwise), so that it keeps upright; the identity for an upright page.
TPDFMatrix NoRotatePlacement(const TRectF& Rect, int32_t PageRotation);

// Content that draws a markup annotation without an appearance from its points, colours (C, IC)
// and border (BS or Border): Square, Circle, Line, Polygon, PolyLine, Ink, Underline, StrikeOut
// and Squiggly, and the note icon of Text. Empty for other types or when nothing would show.
AnsiString MarkupContent(TPDFDictionary* Annot, const TRectF& Rect);

// The border width of the border style (W), else of the Border array; 1 without either.
double AnnotationBorderWidth(TPDFDictionary* Annot);

// Content that draws a widget's background (MK BG) and border (MK BC, BS width) in Rect.
AnsiString WidgetFrameContent(TPDFDictionary* Annot, const TRectF& Rect);

}  // namespace vx
