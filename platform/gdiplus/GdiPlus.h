// The drawing layer: bitmaps, graphics on cairo, paths, pens, brushes, regions and matrices,
// in the model (names, values and statuses) that the rest of the library is written against.
#pragma once

#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/GdiPlusEnums.h"
#include "platform/gdiplus/Image.h"
#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/Metafile.h"
#include "platform/gdiplus/Matrix.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Region.h"
#include "platform/gdiplus/Pen.h"
#include "platform/gdiplus/Brush.h"
#include "platform/gdiplus/ImageAttributes.h"
#include "platform/gdiplus/DeviceContext.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/FaultInjection.h"
