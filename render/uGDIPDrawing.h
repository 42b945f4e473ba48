// Drawing: recorded shapes, the canvas they replay into, and polygons.
#pragma once

#include "render/GenericShape.h"
#include "render/Polygon.h"
#include "render/ShapeCanvas.h"
