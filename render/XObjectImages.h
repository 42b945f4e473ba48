// How the interpreter reaches the image decoder, which sits above it: an image object it can
// draw, compose and measure, and the loaders the image code installs.
#pragma once

#include <memory>

#include "core/uGlobals.h"
#include "core/uPDFMatrix.h"
#include "core/uPages.h"

namespace vx {

class TPDFDocument;
class TPDFDictionary;
class TPDFStream;
class TGDIPRendering;
class TTokenizer;

// The device pixels an image's unit square covers along its width and its height; 0 when not
// known (the image is decoded at its full size).
struct TImageDrawSize {
  float Width = 0;
  float Height = 0;
};

class TRenderImage : public TPageImageObject {
 public:
  // Draws the image onto the unit square of Mat. FillColor paints a stencil mask at this use.
  virtual TLumarexStatus DrawImage(TGDIPRendering* Rendering, const TPDFMatrix& Mat, bool ForceHQ, float DPI,
                                   uint8_t Alpha, TARGBColorByte FillColor) = 0;
  virtual TLumarexStatus ComposeBitmap() = 0;
  virtual void CalcRes(const TPDFMatrix& Mat) = 0;
  // The image loaded: it has a bitmap to draw or hand out.
  virtual bool Loaded() const = 0;
  // A stencil mask: it paints the fill colour (or pattern) where its samples allow.
  virtual bool IsStencil() const { return false; }
  // Decoded smaller than its size for the drawing it was loaded for: not one to hand out.
  virtual bool Reduced() const { return false; }
};

struct TImageLoaders {
  // An image XObject, painted (when a stencil mask) in FillColor, for a drawing of Drawn size.
  std::unique_ptr<TRenderImage> (*FromStream)(TPDFDocument* Document, TPDFStream* Source, TARGBColorByte FillColor,
                                              TImageDrawSize Drawn) = nullptr;
  // An inline image whose BI has just been read; on return the tokenizer stands on its EI.
  std::unique_ptr<TRenderImage> (*FromInline)(TPDFDocument* Document, TTokenizer& Tokenizer,
                                              TPDFDictionary* Resources, TARGBColorByte FillColor) = nullptr;
};

// Installs the loaders for the whole process (the image code does at library start).
void SetImageLoaders(const TImageLoaders& Loaders);
TImageLoaders GetImageLoaders();

}  // namespace vx
