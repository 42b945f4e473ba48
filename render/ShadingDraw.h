// What the axial and radial shading routines share while one shading is drawn.
#pragma once

#include <string_view>

#include "core/uPDFMatrix.h"
#include "render/GDIPTypes.h"
#include "render/ShadingColor.h"

namespace vx {

class TGDIPRendering;
class TPDFDictionary;

struct TShadingDraw {
  TGDIPRendering& BE;
  TPDFDictionary* Shading;
  TPDFMatrix CTM;         // shading space to page space
  TShadingColor& Colors;  // the function through the colour space
  TGPRect Bounds;         // the clip bounds in page space
  bool ExtendStart = false;
  bool ExtendEnd = false;
};

// Axial (type 2): three polygon fills, the middle one with a 100-stop linear gradient.
void DrawAxialShading(TShadingDraw& Draw);
// Radial (type 3): rings stroked from the start circle to the end circle.
void DrawRadialShading(TShadingDraw& Draw);
// Function-based (type 1): cells about two device pixels across, each of the colour at its
// centre; Device maps page space to device pixels.
void DrawFunctionShading(TShadingDraw& Draw, const TPDFMatrix& Device);
// Meshes (types 4 to 7) from the stream's decoded Data, in Space (or through the shading's
// function) with Alpha; Device maps page space to device pixels.
void DrawMeshShading(TShadingDraw& Draw, int32_t Type, std::string_view Data, const TGenericColorSpace& Space,
                     uint8_t Alpha, const TPDFMatrix& Device);

}  // namespace vx
