// Drawing: the back end over the drawing layer, the metafile recorder, the copy routines,
// recorded shapes with the canvas they replay into, and polygons.
#pragma once

#include "render/GDIPCopy.h"
#include "render/GDIPRendering.h"
#include "render/GDIPTypes.h"
#include "render/GPMetafileRecorder.h"
#include "render/GenericShape.h"
#include "render/Polygon.h"
#include "render/ShapeCanvas.h"
