// The graphics state of the content interpreter and the pattern record it carries.
#pragma once

#include <cstdint>
#include <memory>

#include "core/uGlobals.h"
#include "core/uPDFMatrix.h"
#include "render/GenericColorSpace.h"
#include "render/SharedAnsiString.h"
#include "render/SharedSingleArray.h"

namespace vx {

class TPDFObject;
class TPDFDictionary;
class TPDFFunction;
namespace gdip {
class Region;
class GraphicsPath;
}  // namespace gdip

// A pattern as selected by `scn` / `SCN`; the fields after the name are filled when it is applied.
struct TPattern {
  TSharedAnsiString FName;  // resource name with its '/'
  TPDFMatrix FXForm;
  float FPatternType = 0;
  float FPaintType = 0;
  float FTilingType = 0;
  TRectF FBBox;
  float FXStep = 0;
  float FYStep = 0;
  int32_t FLength = 0;
  TSharedAnsiString FFilter;
};

inline constexpr TARGBColorByte OpaqueBlack{255, 0, 0, 0};

// The current graphics state. Copies share the strings, the dash array and the clip and path
// snapshots (each string and the array is copied when one side changes it). The object pointers refer to objects owned elsewhere (the
// document, the colour-space manager); the function pointers are never set.
struct TGraphicsConfiguration {
  bool AIS = false;
  TPDFFunction* BlackGenerationFunction = nullptr;
  TPDFObject* BlackGenerationFunction2 = nullptr;
  TSharedAnsiString BlendMode;  // '' and "Normal" both mean normal
  float CharSpacing = 0;
  // The back end's clip when `q` saved this state (rendering only).
  std::shared_ptr<const gdip::Region> ClipRegion;
  TPDFMatrix CTM;  // copy of the walk's local CTM
  TSharedSingleArray DashArray;
  int32_t DashEntries = 0;  // 0: solid
  float DashPhase = 0;
  TARGBColorByte FillColor = OpaqueBlack;  // Alpha: the fill alpha
  TGenericColorSpace FillColorSpace{TPdfColorSpace::csDeviceGray, nullptr};
  TPattern FillPattern;
  float Flatness = 1.0f;
  TPDFObject* HalfTone = nullptr;
  // A copy of the back end's path when `q` saved this state (rendering only); `Q` hands it back.
  std::shared_ptr<const gdip::GraphicsPath> LastPath;
  int32_t LineCap = 0;
  int32_t LineJoin = 0;
  float LineWidth = 1.0f;
  float MiterLimit = 10.0f;
  bool OverPrintGlobal = false;  // ExtGState "OP"
  int32_t OverPrintMode = 0;
  bool OverPrintStroke = false;  // ExtGState "op"
  TSharedAnsiString RenderingIntent;
  TPDFDictionary* SMask = nullptr;  // the document's soft-mask dictionary; nil: none
  TPDFMatrix SMaskCTM;              // the CTM when SMask was set: the mask's space
  float Smoothness = 1.0f;
  bool StrokeAdjust = false;
  TARGBColorByte StrokeColor = OpaqueBlack;  // Alpha: the stroke alpha
  TGenericColorSpace StrokeColorSpace{TPdfColorSpace::csDeviceGray, nullptr};
  TPattern StrokePattern;
  // The font's resource name with its '/' (`Tf`), or the text "n g R" of a reference (ExtGState).
  TSharedAnsiString TextFont;
  float TextLeading = 0;
  bool TextKnockout = false;
  int32_t TextRenderingMode = 0;
  float TextRise = 0;
  float TextScaling = 100.0f;  // percent
  float TextSize = 12.0f;
  TPDFMatrix TLM;
  TPDFMatrix TM;
  TPDFObject* TransferFunction = nullptr;
  TPDFObject* TransferFunction2 = nullptr;
  TPDFFunction* UnderColorRemoval = nullptr;
  TPDFObject* UnderColorRemoval2 = nullptr;
  float WordSpacing = 0;
  // The current point, already transformed by the local CTM.
  float X = -1.0f;
  float Y = -1.0f;
  TPDFMatrix PTM;  // the matrix the running page, form, cell, group or annotation walk was given
};

// Sets the fields that have an initial value back to it. The clip and path snapshots, the
// halftone, the rendering intent and the pattern records other than their names are left as
// they are.
void ResetGraphicsConfiguration(TGraphicsConfiguration& State);

}  // namespace vx
