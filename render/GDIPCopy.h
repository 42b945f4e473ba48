// Copies of rectangles between images and device contexts, in pixels (for compositing).
#pragma once

#include <cstdint>

#include "render/GDIPTypes.h"

namespace vx {

// The Src rectangle of Source into the Dest rectangle of Target: no smoothing, half-pixel
// offset, this interpolation, no image attributes.
void DrawImageToImage(TGPImage* Source, TGPImage* Target, const TRectF& Dest, const TRectF& Src,
                      int32_t InterpolationMode);
// A block of Dest's size from (Src.Left, Src.Top) of SourceDC to (Dest.Left, Dest.Top) of
// Target; nothing when no graphics can be made on Target.
void CopyDCToDC(gdip::HDC SourceDC, TGPImage* Target, const TRect& Dest, const TRect& Src);
// As DrawImageToImage with whole-pixel rectangles.
void DrawImageToDC(TGPImage* Source, TGPImage* Target, const TRect& Dest, const TRect& Src,
                   int32_t InterpolationMode);

}  // namespace vx
