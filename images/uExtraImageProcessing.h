// Bitmap and palette routines shared by the image decoder and the rendering code, and the PBM
// page reader: row sizes, pixel memory, palettes, format and colour conversions.
#pragma once

#include "core/BitmapRowHelpers.h"       // GetBytesPerLine, PaethPredictor
#include "images/BitmapMemory.h"         // ComputeStride, GetBitmapBits, GetBitmapStride, GetScanLinePtr
#include "images/ColorConversions.h"     // CMYKToRGB, BytesToDWord, ReverseDWordBytes, FloatToByte, ...
#include "images/FormatConversions.h"    // ConvertTo24Bpp, Convert24BppTo8Bpp
#include "images/PBMGraphic.h"           // TPBMGraphic
#include "images/Palettes.h"             // palette setters, Create8BppGrayBitmap, CMYKPaletteToRGBPalette
