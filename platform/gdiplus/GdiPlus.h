// The drawing layer: bitmaps, graphics on cairo, paths, pens, brushes, regions and matrices,
// in the model (names, values and statuses) that the rest of the library is written against.
#pragma once

#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/Image.h"
#include "platform/gdiplus/Bitmap.h"
