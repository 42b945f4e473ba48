/*
 * Turns packed image samples into the pixel memory of GDI+ bitmaps. The Build functions fill a
 * bitmap the caller already made: they work out the source row size, check the data length against
 * it, and then either copy rows as they are or unpack them sample by sample. The indexed ones set
 * the palette before that check, so rejected data leaves a bitmap with its new palette and its old
 * pixels. CreateGpBitmapFromSingleImage allocates its own bitmap instead and picks the pixel
 * format from the channel count.
 */
#include <cstring>
#include <string>

#include "images/uBitmapBuilder.h"
#include "images/uExtraImageProcessing.h"

namespace vx {
namespace {

// Sample i of a packed row, scaled to a byte.
inline uint8_t SampleByte(const uint8_t* row, int64_t i, int32_t bits) {
  // Samples are packed from the high bit down. The factors 85 and 17 stretch the largest 2-bit and
  // 4-bit values to exactly 255. With 2 bits and i = 5, the code reads row[1], shifts by 4, and a
  // sample of 2 becomes 170.
  switch (bits) {
    case 1: return (row[i >> 3] >> (7 - (i & 7))) & 1 ? 255 : 0;
    case 2: return uint8_t(((row[i >> 2] >> (6 - 2 * (i & 3))) & 3) * 85);
    case 4: return uint8_t(((row[i >> 1] >> (4 - 4 * (i & 1))) & 15) * 17);
    default: return row[i];
  }
}

// The match must be exact, so surplus bytes are refused as well as missing ones. The row loops
// rely on this and do no bounds checks on the source.
bool LengthMatches(size_t Length, int64_t Row, int32_t Height, const char* Routine) {
  if (int64_t(Length) == Row * Height) return true;
  ShowError(std::string(Routine) + ": Invalid length for input data.");
  return false;
}

// Copies Height rows of RowBytes from Data into the bitmap's memory.
void CopyRows(std::string_view Data, gdip::Bitmap* Bitmap, int64_t RowBytes, int32_t Height) {
  uint8_t* bits = GetBitmapBits(Bitmap);
  const int32_t stride = GetBitmapStride(Bitmap);
  if (!bits) return;
  // Source rows and bitmap rows can differ in length through padding, so each side advances by its
  // own step and only the shorter length is copied.
  const int64_t n = std::min<int64_t>(RowBytes, stride);
  for (int32_t y = 0; y < Height && y < int32_t(Bitmap->GetHeight()); ++y)
    std::memcpy(bits + int64_t(y) * stride, Data.data() + y * RowBytes, size_t(n));
}

// Calls Row(source row, bitmap row, pixels) for each row both the data and the bitmap hold.
template <typename F>
void ForEachRow(std::string_view Data, gdip::Bitmap* Bitmap, int32_t Width, int32_t Height, int64_t RowBytes, F Row) {
  uint8_t* bits = GetBitmapBits(Bitmap);
  const int32_t stride = GetBitmapStride(Bitmap);
  if (!bits) return;
  // Clipping to the bitmap keeps the callbacks inside its rows when the image is declared larger
  // than the bitmap.
  const int32_t w = std::min<int32_t>(Width, int32_t(Bitmap->GetWidth()));
  const int32_t h = std::min<int32_t>(Height, int32_t(Bitmap->GetHeight()));
  for (int32_t y = 0; y < h; ++y)
    Row(reinterpret_cast<const uint8_t*>(Data.data()) + y * RowBytes, bits + int64_t(y) * stride, w);
}

}  // namespace

void Build24BppImageFromPDFData(std::string_view Data, gdip::Bitmap* Bitmap, int32_t Width, int32_t Height,
                                int32_t BitsPerComponent) {
  const int64_t row = GetBytesPerLine(Width, 3, BitsPerComponent);
  if (!LengthMatches(Data.size(), row, Height, "Build24BppImageFromPDFData")) return;
  if (BitsPerComponent != 1 && BitsPerComponent != 2 && BitsPerComponent != 4 && BitsPerComponent != 8) {
    ShowError("Build24BppImageFromPDFData: Unsupported BitPerComponents: " + std::to_string(BitsPerComponent));
    return;
  }
  // The source holds red, green, blue, while 24-bit GDI+ pixels are stored blue first, so both
  // branches reverse the order.
  ForEachRow(Data, Bitmap, Width, Height, row, [BitsPerComponent](const uint8_t* src, uint8_t* dst, int32_t w) {
    if (BitsPerComponent == 8) {
      for (int32_t x = 0; x < w; ++x, src += 3, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
      }
      return;
    }
    for (int32_t x = 0; x < w; ++x, dst += 3) {
      dst[2] = SampleByte(src, 3 * int64_t(x), BitsPerComponent);
      dst[1] = SampleByte(src, 3 * int64_t(x) + 1, BitsPerComponent);
      dst[0] = SampleByte(src, 3 * int64_t(x) + 2, BitsPerComponent);
    }
  });
}

// Height comes before Width here and in the next overload, unlike in the 24-bit builder. Rows are
// copied still packed at two pixels per byte, so the bitmap must use the same 4-bit layout.
void Build8BppBitmapFromPDFData(std::string_view Data, const AnsiString& Palette, gdip::Bitmap* Bitmap,
                                int32_t Height, int32_t Width) {
  Set16ColorPalette(Bitmap, Palette);
  const int64_t row = GetBytesPerLine(Width, 1, 4);
  if (!LengthMatches(Data.size(), row, Height, "Build8BppBitmapFromPDFData")) return;
  CopyRows(Data, Bitmap, row, Height);
}

void Build8BppBitmapFromPDFData(std::string_view Data, const AnsiString& Palette, bool UsePalette,
                                int32_t BitsPerComponent, int32_t Height, int32_t Width, gdip::Bitmap* Bitmap) {
  if (UsePalette) {
    Set256ColorPalette(Bitmap, Palette);
  } else {
    SetGrayPalette(Bitmap);
  }
  const int64_t row = GetBytesPerLine(Width, 1, BitsPerComponent);
  if (!LengthMatches(Data.size(), row, Height, "Build8BppBitmapFromPDFData")) return;
  if (BitsPerComponent == 8) {
    CopyRows(Data, Bitmap, row, Height);
    return;
  }
  if (BitsPerComponent != 2) {
    ShowError("Build8ppBitmapFromPDFData: Unsupported BitPerComponents: " + std::to_string(BitsPerComponent));
    return;
  }
  ForEachRow(Data, Bitmap, Width, Height, row, [](const uint8_t* src, uint8_t* dst, int32_t w) {
    // Values stay 0 to 3, unscaled, because the destination bytes are palette indexes. Byte 0x1B
    // unpacks to 0, 1, 2, 3.
    for (int32_t x = 0; x < w; ++x) dst[x] = (src[x >> 2] >> (6 - 2 * (x & 3))) & 3;
  });
}

void Build1BppBitmapFromPDFData(std::string_view Data, int64_t DataLength, const AnsiString& Palette, bool UsePalette,
                                gdip::Bitmap* Bitmap, int32_t PhotoMetric, int32_t Width, int32_t Height) {
  if (UsePalette) {
    Set2ColorPalette(Bitmap, Palette);
  } else if (PhotoMetric == 0) {
    SetBlackWhitePalette(Bitmap, false);
  }
  const int64_t row = GetBytesPerLine(Width, 1, 1);
  // Data may be longer than DataLength, and the excess is ignored, but DataLength itself must
  // equal the computed size.
  if (DataLength != row * Height || int64_t(Data.size()) < DataLength) {
    ShowError("Build1BppBitmapFromPDFData: Invalid length for input data.");
    return;
  }
  CopyRows(Data, Bitmap, row, Height);
}

std::unique_ptr<gdip::Bitmap> CreateGpBitmapFromSingleImage(const TSingleImage& Image, int32_t Mode) {
  const int32_t w = Image.Pixels.empty() ? 0 : Image.Width;
  const int32_t h = Image.Pixels.empty() ? 0 : Image.Height;
  std::unique_ptr<gdip::Bitmap> bmp;
  switch (Image.Channels) {
    case 4:
      bmp = std::make_unique<gdip::Bitmap>(w, h, gdip::PixelFormat32bppPARGB);
      break;
    case 3:
      bmp = std::make_unique<gdip::Bitmap>(w, h, gdip::PixelFormat24bppRGB);
      // Mode selects a four-channel conversion only, so it is reset here and the rows are copied
      // unchanged.
      Mode = 0;
      break;
    case 1:
      bmp = Create8BppGrayBitmap(w, h);
      Mode = 0;
      break;
    default:
      ShowError("CreateGpBitmapFromSingleImage: Unsupported Pixel Format.");
      return nullptr;
  }
  uint8_t* bits = GetBitmapBits(bmp.get());
  const int32_t stride = GetBitmapStride(bmp.get());
  // These cases return the allocated bitmap unfilled; null is returned only for an unsupported
  // channel count.
  if (!bits || Mode > 4 || int64_t(Image.Pixels.size()) < int64_t(w) * h * Image.Channels) return bmp;
  const int64_t rowBytes = int64_t(w) * Image.Channels;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* src = Image.Pixels.data() + y * rowBytes;
    uint8_t* dst = bits + int64_t(y) * stride;
    if (Mode == 0) {
      std::memcpy(dst, src, size_t(rowBytes));
      if (Image.Channels == 4) {
        // Raw channels in a premultiplied bitmap: no colour may exceed its alpha.
        for (int32_t x = 0; x < w; ++x, dst += 4)
          for (int k = 0; k < 3; ++k) dst[k] = uint8_t(dst[k] * dst[3] / 255);
      }
      continue;
    }
    // Modes 2 and 4 take inverted ink values, and modes 3 and 4 write red first instead of blue.
    const bool invert = Mode == 2 || Mode == 4;
    const bool swap = Mode >= 3;
    for (int32_t x = 0; x < w; ++x, src += 4, dst += 4) {
      uint8_t c = src[0], m = src[1], yy = src[2], k = src[3];
      if (invert) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
      // Combines an ink with black and turns the result into light. The lambda copies k when it is
      // created, so the inversion has to come first. With v = 100 and k = 51: 100 - 20 + 51 = 131,
      // giving 124.
      auto conv = [k](uint8_t v) { return uint8_t(255 - std::min(255, v - v * k / 255 + k)); };
      const uint8_t r = conv(c), g = conv(m), b = conv(yy);
      dst[0] = swap ? r : b;
      dst[1] = g;
      dst[2] = swap ? b : r;
      dst[3] = 255;
    }
  }
  return bmp;
}

}  // namespace vx
