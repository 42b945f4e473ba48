// Composition of an image with its mask into the bitmap that is drawn and handed out, and
// drawing it onto the page.
#include <algorithm>
#include <cmath>

#include "platform/gdiplus/codecs/CmykPixels.h"
#include "platform/gdiplus/BitmapHandles.h"
#include "platform/gdiplus/ImageSource.h"
#include "platform/gdiplus/PixelConvert.h"
#include "images/uImageParser.h"
#include "render/GDIPRendering.h"

namespace vx {
namespace {

// The mask's alpha per pixel, one row at a time: a painted stencil (an explicit mask) gives its
// palette alpha, opaque where its sample is 0; any other mask's grey is the alpha (a /Mask image
// that is no image mask counts as a soft mask).
class TMaskAlphaRows {
 public:
  explicit TMaskAlphaRows(const gdip::Bitmap& Mask)
      : FMask(Mask), FFormat(Mask.GetPixelFormat()), FRow(size_t(Mask.GetWidth())) {
    if (!gdip::IsIndexedPixelFormat(FFormat)) return;
    const gdip::ColorPalette& pal = Mask.Palette();
    const bool alpha = (pal.Flags & gdip::PaletteFlagsHasAlpha) != 0;
    for (uint32_t i = 0; i < 256; ++i) {
      const gdip::ARGB c = i < pal.Count ? pal.Entries[i] : 0xFF000000u;
      const uint8_t gray = uint8_t(c >> 8);  // green
      FTable[i] = alpha ? uint8_t(c >> 24) : gray;
    }
  }

  // Row Y of the mask's alpha (valid until the next call).
  const uint8_t* Row(int32_t Y) {
    if (Y == FDone) return FRow.data();
    FDone = Y;
    const uint8_t* row = FMask.Bits() + int64_t(Y) * FMask.Stride();
    uint8_t* out = FRow.data();
    const int32_t w = int32_t(FRow.size());
    for (int32_t x = 0; x < w; ++x) {
      uint8_t v;
      switch (FFormat) {
        case gdip::PixelFormat1bppIndexed: v = FTable[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case gdip::PixelFormat4bppIndexed: v = FTable[(row[x >> 1] >> (4 - 4 * (x & 1))) & 15]; break;
        case gdip::PixelFormat8bppIndexed: v = FTable[row[x]]; break;
        case gdip::PixelFormat24bppRGB: v = row[3 * x + 1]; break;
        default: v = row[4 * x + 1]; break;
      }
      out[x] = v;
    }
    return out;
  }

 private:
  const gdip::Bitmap& FMask;
  gdip::PixelFormat FFormat;
  std::vector<uint8_t> FRow;
  uint8_t FTable[256] = {};
  int32_t FDone = -1;
};

// The image's colours one row at a time as B, G, R, A bytes a pixel: a 24 bpp bitmap's rows are
// read in place (alpha not given), other formats are converted as the bitmap layer converts them.
class TColourRows {
 public:
  explicit TColourRows(const gdip::Bitmap& Image)
      : FImage(Image), FDirect(Image.GetPixelFormat() == gdip::PixelFormat24bppRGB) {
    if (!FDirect) FRow.resize(Image.GetWidth());
  }
  // Bytes a pixel in the rows given.
  int32_t Step() const { return FDirect ? 3 : 4; }
  const uint8_t* Row(int32_t Y) {
    const uint8_t* row = FImage.Bits() + int64_t(Y) * FImage.Stride();
    if (FDirect) return row;
    if (Y != FDone) {
      FDone = Y;
      gdip::ReadArgbRow(row, FImage.GetPixelFormat(), 0, int32_t(FRow.size()), FImage.Palette(), FRow.data());
    }
    return reinterpret_cast<const uint8_t*>(FRow.data());
  }

 private:
  const gdip::Bitmap& FImage;
  bool FDirect;
  std::vector<gdip::ARGB> FRow;
  int32_t FDone = -1;
};

// For each of Count output positions, the source position of a Source-long axis (the last
// output row or column takes the last source one: the whole size is covered).
std::vector<int32_t> Spread(int32_t Count, int32_t Source) {
  std::vector<int32_t> map(static_cast<size_t>(Count));
  for (int32_t i = 0; i < Count; ++i) map[size_t(i)] = int32_t(int64_t(i) * Source / Count);
  return map;
}

// Sides the drawing layer cannot take as one source.
constexpr int32_t kMaxDrawableSide = 32767;

// A bitmap wider or taller than the drawing layer takes, reduced by whole factors: colour
// formats by averaging blocks, indexed ones by taking a pixel of each block (palette kept).
std::unique_ptr<gdip::Bitmap> ReducedToDrawable(const gdip::Bitmap* Bitmap) {
  const int32_t w = int32_t(Bitmap->GetWidth()), h = int32_t(Bitmap->GetHeight());
  const int32_t fx = (w + kMaxDrawableSide - 1) / kMaxDrawableSide, fy = (h + kMaxDrawableSide - 1) / kMaxDrawableSide;
  const int32_t nw = std::max(1, w / fx), nh = std::max(1, h / fy);
  const gdip::PixelFormat format = Bitmap->GetPixelFormat();
  const bool indexed = gdip::IsIndexedPixelFormat(format);
  const int32_t bpp = indexed ? 1 : format == gdip::PixelFormat24bppRGB ? 3 : 4;
  auto out = std::make_unique<gdip::Bitmap>(nw, nh, indexed ? gdip::PixelFormat8bppIndexed : format);
  if (!out->IsValid()) return nullptr;
  if (indexed) out->SetPalette(&Bitmap->Palette());
  const uint8_t* src = Bitmap->Bits();
  const int32_t ss = Bitmap->Stride();
  for (int32_t y = 0; y < nh; ++y) {
    uint8_t* d = out->Bits() + int64_t(y) * out->Stride();
    for (int32_t x = 0; x < nw; ++x) {
      if (indexed) {
        const uint8_t* row = src + int64_t(y) * fy * ss;
        const int64_t sx = int64_t(x) * fx;
        d[x] = format == gdip::PixelFormat1bppIndexed   ? (row[sx >> 3] >> (7 - (sx & 7))) & 1
               : format == gdip::PixelFormat4bppIndexed ? (row[sx >> 1] >> (4 - 4 * (sx & 1))) & 15
                                                        : row[sx];
        continue;
      }
      for (int32_t k = 0; k < bpp; ++k) {
        uint32_t sum = 0;
        for (int32_t j = 0; j < fy; ++j)
          for (int32_t i = 0; i < fx; ++i) sum += src[(int64_t(y) * fy + j) * ss + (int64_t(x) * fx + i) * bpp + k];
        d[x * bpp + k] = uint8_t(sum / uint32_t(fx * fy));
      }
    }
  }
  return out;
}

}  // namespace

float CalcEdgeOverlap(float S) {
  const double s = S;
  if (S == 1.0f) return 0;
  if (s < 0.15) return float(4 * s);
  if (s < 0.25) return float(3 * s);
  if (s < 0.35) return float(2 * s);
  if (s < 0.5) return float(1.5 * s);
  if (s < 0.75) return float((1.1 + s) * s);
  if (s <= 1.25) return S;
  if (s <= 1.5) return float(0.85 * s);
  if (s <= 1.75) return float(0.75 * s);
  if (s <= 2) return float(0.5 * s);
  return float(0.25 * s);
}

int32_t ImageInterpolationMode(float Sx, float Sy, int32_t Width, int32_t Height, int32_t BitsPerComponent,
                               bool& Widen) {
  Widen = false;
  if (Width <= 1 || Height <= 1) return gdip::InterpolationModeNearestNeighbor;
  Widen = true;
  if (Sx == 1.0f && Sy == 1.0f) return gdip::InterpolationModeNearestNeighbor;
  if (Sx > 1.5f && Sy > 1.5f) return gdip::InterpolationModeNearestNeighbor;
  if (BitsPerComponent <= 1) return gdip::InterpolationModeHighQualityBicubic;
  if (Sx < 0.25f || Sy < 0.25f) return gdip::InterpolationModeBicubic;
  return gdip::InterpolationModeBilinear;
}

bool TImageParser::MatteColour(int32_t (&Rgb)[3]) const {
  auto byte = [this](size_t i) { return uint8_t(std::lround(FMatte[i] * 255.0f)); };
  switch (FColorSpace.ColorSpace) {
    case TPdfColorSpace::csDeviceGray:
      if (FMatte.size() < 1) return false;
      Rgb[0] = Rgb[1] = Rgb[2] = byte(0);
      return true;
    case TPdfColorSpace::csDeviceRGB:
      if (FMatte.size() < 3) return false;
      for (size_t k = 0; k < 3; ++k) Rgb[k] = byte(k);
      return true;
    case TPdfColorSpace::csDeviceCMYK: {
      if (FMatte.size() < 4) return false;
      uint8_t r, g, b;
      gdip::CmykToRgb(byte(0), byte(1), byte(2), byte(3), r, g, b);
      Rgb[0] = r, Rgb[1] = g, Rgb[2] = b;
      return true;
    }
    default:
      return false;
  }
}

void TImageParser::PaintStencil(TARGBColorByte FillColor) {
  gdip::ColorPalette pal = FComposedBitmap->Palette();
  pal.Count = 2;
  pal.Flags = gdip::PaletteFlagsHasAlpha;
  const gdip::ARGB paint = 0xFF000000u | uint32_t(FillColor.Red) << 16 | uint32_t(FillColor.Green) << 8 | FillColor.Blue;
  pal.Entries[FStencilPaintsZero ? 0 : 1] = paint;
  pal.Entries[FStencilPaintsZero ? 1 : 0] = 0x00FFFFFFu;
  FComposedBitmap->SetPalette(&pal);
  FStencilColor = FillColor;
}

TLumarexStatus TImageParser::ComposeBitmap() {
  if (FComposedBitmap) return TLumarexStatus::lxOK;
  struct TRelease {
    TImageParser& P;
    ~TRelease() {
      P.FMaskImage.reset();
      P.FGPBitmap.reset();
      std::vector<uint8_t>().swap(P.FKeyAlpha);
    }
  } release{*this};
  if (FOwnMaskType == TMaskType::mtStencil) {
    std::unique_ptr<gdip::Bitmap>& bmp = FMaskImage ? FMaskImage->FGPBitmap : FGPBitmap;
    if (!bmp || !bmp->IsValid()) return TLumarexStatus::lxOK;
    FComposedBitmap = std::move(bmp);
    // The sample whose entry is white is the transparent one.
    const gdip::ColorPalette& pal = FComposedBitmap->Palette();
    FStencilPaintsZero = pal.Count >= 2 && pal.Entries[1] == 0xFFFFFFFFu;
    FStencil = true;
    PaintStencil(FFillColor);
    FBitmapWidth = int32_t(FComposedBitmap->GetWidth());
    FBitmapHeight = int32_t(FComposedBitmap->GetHeight());
    return TLumarexStatus::lxOK;
  }
  if (!FGPBitmap || !FGPBitmap->IsValid()) return TLumarexStatus::lxOK;
  const int32_t iw = int32_t(FGPBitmap->GetWidth()), ih = int32_t(FGPBitmap->GetHeight());
  std::vector<uint8_t> alpha;  // a key's alpha plane
  std::unique_ptr<TMaskAlphaRows> maskRows;
  int32_t aw = 0, ah = 0;
  gdip::Bitmap* mask = FMaskImage && FMaskImage->FGPBitmap && FMaskImage->FGPBitmap->IsValid()
                           ? FMaskImage->FGPBitmap.get() : nullptr;
  if ((FOwnMaskType == TMaskType::mtSoft || FOwnMaskType == TMaskType::mtExplicit) && mask) {
    maskRows = std::make_unique<TMaskAlphaRows>(*mask);
    aw = int32_t(mask->GetWidth());
    ah = int32_t(mask->GetHeight());
  } else if ((FOwnMaskType == TMaskType::mtColorKey || !mask) && FKeyAlpha.size() == size_t(iw) * size_t(ih)) {
    alpha.swap(FKeyAlpha);
    aw = iw;
    ah = ih;
  }
  if (!maskRows && alpha.empty()) {
    // A mask without a bitmap leaves the image unmasked.
    FComposedBitmap = std::move(FGPBitmap);
    FBitmapWidth = iw;
    FBitmapHeight = ih;
    return TLumarexStatus::lxOK;
  }
  // Image and mask meet at the larger size of each axis.
  const int32_t w = std::max(iw, aw), h = std::max(ih, ah);
  if (!WithinBudget(w, h)) {
    FComposedBitmap = std::move(FGPBitmap);
    FBitmapWidth = iw;
    FBitmapHeight = ih;
    return TLumarexStatus::lxOK;
  }
  // Composed straight from the image's and the mask's rows: no converted copy of either.
  auto out = std::make_unique<gdip::Bitmap>(w, h, gdip::PixelFormat32bppARGB);
  if (!out->IsValid()) {
    ShowError("PDF rendering error code DrawImage - Cant allocate image data");
    return TLumarexStatus::lxOK;
  }
  // A matte in a space we can name is taken out of the colours: c = m + (c' - m) / alpha.
  int32_t matte[3] = {0, 0, 0};
  const bool unblend = FOwnMaskType == TMaskType::mtSoft && MatteColour(matte);
  const std::vector<int32_t> ix = Spread(w, iw), ax = Spread(w, aw);
  TColourRows colours(*FGPBitmap);
  const int32_t step = colours.Step();
  uint8_t* dst = out->Bits();
  const int32_t dstStride = out->Stride();
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = colours.Row(int32_t(int64_t(y) * ih / h));
    const int32_t ay = int32_t(int64_t(y) * ah / h);
    const uint8_t* a = maskRows ? maskRows->Row(ay) : alpha.data() + size_t(ay) * size_t(aw);
    uint8_t* d = dst + int64_t(y) * dstStride;
    for (int32_t x = 0; x < w; ++x, d += 4) {
      const uint8_t* p = s + step * ix[size_t(x)];
      d[0] = p[0];
      d[1] = p[1];
      d[2] = p[2];
      d[3] = a[ax[size_t(x)]];
      if (unblend && d[3] != 0 && d[3] != 255) {
        for (int k = 0; k < 3; ++k)
          d[k] = uint8_t(std::clamp(matte[2 - k] + (int32_t(d[k]) - matte[2 - k]) * 255 / d[3], 0, 255));
      }
    }
  }
  FComposedBitmap = std::move(out);
  FBitmapWidth = w;
  FBitmapHeight = h;
  return TLumarexStatus::lxOK;
}

void TImageParser::SetComposedBitmap(std::unique_ptr<gdip::Bitmap> Image, int32_t ImageWidth, int32_t ImageHeight) {
  if (FHandle) {
    gdip::WithdrawBitmap(FHandle);
    FHandle = nullptr;
  }
  FComposedBitmap = std::move(Image);
  FBitmapWidth = ImageWidth;
  FBitmapHeight = ImageHeight;
}

void TImageParser::CalcRes(const TPDFMatrix& Mat) {
  if (FResX != 0 || FResY != 0) return;
  // The lengths of the unit square's sides on the page: rotation does not matter.
  const double sx = std::hypot(double(Mat.a), double(Mat.b)), sy = std::hypot(double(Mat.c), double(Mat.d));
  FResX = sx > 0 ? float(72.0 * FBitmapWidth / sx) : 0.0f;
  FResY = sy > 0 ? float(72.0 * FBitmapHeight / sy) : 0.0f;
}

TLumarexStatus TImageParser::DrawImage(TGDIPRendering* GDIPRendering, const TPDFMatrix& Mat, bool ForceHQ, float DPI,
                                       uint8_t Alpha, TARGBColorByte FillColor) {
  if (!FGPBitmap && !FMaskImage && !FComposedBitmap) return TLumarexStatus::lxGenericError;
  ComposeBitmap();
  if (!FComposedBitmap) {
    ShowError("PDF rendering error code DrawImage - No Image !");
    return TLumarexStatus::lxUnknownError;
  }
  auto sameColour = [](TARGBColorByte x, TARGBColorByte y) {
    return x.Red == y.Red && x.Green == y.Green && x.Blue == y.Blue;
  };
  // A stencil takes the fill colour of each use.
  if (FStencil && !sameColour(FillColor, FStencilColor)) PaintStencil(FillColor);
  const float a = Mat.a, b = Mat.b, c = Mat.c, d = Mat.d, e = Mat.e, f = Mat.f;
  const float ulx = e + c, uly = f + d, urx = e + c + a, ury = f + d + b, llx = e, lly = f;
  int32_t interpolation = gdip::InterpolationModeHighQualityBicubic;
  if (!ForceHQ && DPI > 0) {
    // An image decoded smaller is drawn with the filter its whole size would have had.
    const int32_t iw = FReduced ? FSourceWidth : FBitmapWidth, ih = FReduced ? FSourceHeight : FBitmapHeight;
    const float sx = std::fabs(a) * DPI / 72 / float(iw), sy = std::fabs(d) * DPI / 72 / float(ih);
    // The drawing layer extends edge pixels instead of fading them out as GDI+ does, so the
    // widening that hides the fade (CalcEdgeOverlap) would only grow the image: it is not applied.
    bool widen = false;
    interpolation = ImageInterpolationMode(sx, sy, iw, ih, FBitsPerComponent, widen);
    // An enlarged image that asks for interpolation, or a JPEG 2000 one (continuous tone), is
    // smoothed rather than drawn in blocks.
    const bool smooth = FInterpolate || std::any_of(FFilter.begin(), FFilter.end(), [](const AnsiString& f) {
                          return ExpandInlineImageName(f) == "JPXDecode";
                        });
    if (smooth && !FStencil && interpolation == gdip::InterpolationModeNearestNeighbor && sx > 1 && sy > 1)
      interpolation = gdip::InterpolationModeBilinear;
  }
  if (++FUsageCount == 1) CalcRes(Mat);
  // A bitmap beyond the drawing layer's sides is drawn from a reduced copy (the full one stays
  // for the image exports).
  gdip::Bitmap* source = FComposedBitmap.get();
  if (FBitmapWidth > kMaxDrawableSide || FBitmapHeight > kMaxDrawableSide) {
    if (!FDrawBitmap || (FStencil && !sameColour(FDrawStencilColor, FStencilColor))) {
      FDrawBitmap = ReducedToDrawable(source);
      FDrawStencilColor = FStencilColor;
    }
    if (FDrawBitmap) source = FDrawBitmap.get();
  }
  const TLumarexStatus status =
      GDIPRendering->DrawGpImage(ulx, uly, urx, ury, llx, lly, Alpha, source, int32_t(source->GetWidth()),
                                 int32_t(source->GetHeight()), false, TARGBColorByte{}, TARGBColorByte{}, interpolation);
  if (status != TLumarexStatus::lxOK) ShowError("PDF rendering error code DrawImage - Cant draw GpBitmap");
  // The drawing copy of an image used once is not kept beside it; from the second use on it is.
  if (FUsageCount == 1) gdip::ReleaseImageSource(source);
  return status;
}

}  // namespace vx
