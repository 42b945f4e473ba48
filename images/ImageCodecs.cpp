// The final decoders of an image: JPEG, JPEG 2000, JBIG2 and CCITT data turned into samples
// (or, for colour JPEGs, straight into the bitmap), sized by the codestream.
#include <algorithm>

#include "core/uCompression.h"
#include "images/JpxDecoder.h"
#include "images/PBMGraphic.h"
#include "images/SampleBlockAverage.h"
#include "images/uExtraImageProcessing.h"
#include "images/uImageParser.h"
#include "images/uPdfCCITTDecode.h"
#include "platform/gdiplus/codecs/JpegDecoder.h"

namespace vx {
namespace {

using enum TPdfColorSpace;
namespace codecs = gdip::codecs;

// Packed 1-bit rows where 1 is black, as PDF samples (0 black) unless BlackIs1.
void BilevelToSamples(AnsiString& Rows, bool BlackIs1) {
  if (BlackIs1) return;
  for (char& c : Rows) c = char(~uint8_t(c));
}

// The whole factor by which an image axis of Size pixels drawn over Drawn device pixels may
// shrink and keep twice the device resolution; 1 when it may not (or the size is unknown).
int32_t ShrinkFactor(int32_t Size, float Drawn) {
  if (!(Drawn > 0)) return 1;
  const double f = double(Size) / (2.0 * std::max(double(Drawn), 1.0));
  return f >= 2 ? int32_t(std::min(f, 1024.0)) : 1;
}

// How a JPEG drawn much smaller than its size is decoded: at 1/Scale by the DCT, then averaged
// in blocks of Rx x Ry of those pixels.
struct TJpegReduction {
  int32_t Scale = 1, Rx = 1, Ry = 1;
  bool Any() const { return Scale > 1 || Rx > 1 || Ry > 1; }
};

TJpegReduction ChooseReduction(int32_t Width, int32_t Height, const TImageDrawSize& Drawn) {
  const int32_t fx = ShrinkFactor(Width, Drawn.Width), fy = ShrinkFactor(Height, Drawn.Height);
  TJpegReduction r;
  while (r.Scale < 8 && 2 * r.Scale <= std::min(fx, fy)) r.Scale *= 2;
  r.Rx = std::clamp(fx / r.Scale, 1, 128);
  r.Ry = std::clamp(fy / r.Scale, 1, 128);
  return r;
}

void AddAveragedRow(void* Average, const uint8_t* Row, int32_t) {
  static_cast<TSampleBlockAverage*>(Average)->AddRow(Row);
}

// Decodes into Height rows of Width x Channels samples (already reduced) at Out, Stride apart.
bool DecodeReduced(codecs::JpegDecoder& Decoder, codecs::JpegOutput Mode, const TJpegReduction& R, int32_t Channels,
                   uint8_t* Out, int64_t Stride) {
  if (R.Rx == 1 && R.Ry == 1) return Decoder.Decode(Mode, Out, Stride).ok();  // the DCT scale alone
  TSampleBlockAverage average(Decoder.OutputWidth(), Decoder.OutputHeight(), Channels, R.Rx, R.Ry, Out, Stride);
  if (!Decoder.DecodeRows(Mode, &AddAveragedRow, &average).ok()) return false;
  average.Finish();
  return true;
}

}  // namespace

TLumarexStatus TImageParser::DecodeJPEG(int32_t Codec) {
  const TPdfColorSpace family = FColorSpace.ColorSpace;
  if (Codec == 3) {
    TJpxImage jpx;
    std::string error;
    if (!DecodeJpx(FData, MaxImagePixels, family == csIndexed, jpx, error)) {
      ShowError("Error decoding JPEG[2000] image: " + error);
      return TLumarexStatus::lxGenericError;
    }
    // A codestream whose colours the dictionary's space does not fit keeps its own.
    const int32_t channels = jpx.Channels;
    FImageData = std::move(jpx.Samples);
    // The codestream's alpha, unless a soft mask is given (it wins when it loads).
    if (!jpx.Alpha.empty() && FOwnMaskType == TMaskType::mtNone) FKeyAlpha = std::move(jpx.Alpha);
    AdoptSamples(jpx.Width, jpx.Height, channels, 8);
    return BuildImageBitmap();
  }

  codecs::JpegDecoder decoder(reinterpret_cast<const uint8_t*>(FData.data()), FData.size());
  codecs::JpegHeader header;
  if (!decoder.ReadHeader(header).ok() || header.width <= 0 || header.height <= 0) {
    ShowError("Error decoding JPEG[2000] image");
    return TLumarexStatus::lxGenericError;
  }
  if (!WithinBudget(header.width, header.height)) return TLumarexStatus::lxOutOfMemory;
  FResX = header.DpiX();
  FResY = header.DpiY();
  const bool cmyk = header.color == codecs::JpegColor::CMYK || header.color == codecs::JpegColor::YCCK;
  // An image drawn much smaller than its size, alone (no mask or colour key to line up with), in
  // a space whose samples average as colours, is decoded smaller: never below twice the device
  // resolution.
  TJpegReduction reduction;
  if (!FIsMask && FOwnMaskType == TMaskType::mtNone && FMaskColor.empty() &&
      (family == csDeviceGray || family == csDeviceRGB || family == csDeviceCMYK || family == csUnknown))
    reduction = ChooseReduction(header.width, header.height, FDrawSize);
  int32_t w = header.width, h = header.height;
  if (reduction.Any()) {
    decoder.SetScale(reduction.Scale);
    w = TSampleBlockAverage::OutputSize(decoder.OutputWidth(), reduction.Rx);
    h = TSampleBlockAverage::OutputSize(decoder.OutputHeight(), reduction.Ry);
    FSourceWidth = header.width;
    FSourceHeight = header.height;
    FReduced = true;
  }
  if (header.components == 3 && !cmyk && FMaskColor.empty() && family != csLab && FOwnMaskType != TMaskType::mtStencil &&
      (family == csDeviceRGB || family == csUnknown || FComponents != 3)) {
    // Colour straight into the bitmap.
    FGPBitmap = std::make_unique<gdip::Bitmap>(w, h, gdip::PixelFormat24bppRGB);
    uint8_t* bits = GetBitmapBits(FGPBitmap.get());
    if (!bits) return TLumarexStatus::lxOutOfMemory;
    const int32_t stride = GetBitmapStride(FGPBitmap.get());
    if (reduction.Any() ? !DecodeReduced(decoder, codecs::JpegOutput::BGR24, reduction, 3, bits, stride)
                        : !decoder.Decode(codecs::JpegOutput::BGR24, bits, stride).ok()) {
      FGPBitmap.reset();
      ShowError("Error decoding JPEG[2000] image");
      return TLumarexStatus::lxGenericError;
    }
    if (FPhotoMetric == 0) {
      for (int32_t y = 0; y < h; ++y) {
        uint8_t* p = bits + int64_t(y) * stride;
        for (int32_t x = 0; x < 3 * w; ++x) p[x] = uint8_t(~p[x]);
      }
    }
    FBitmapWidth = w;
    FBitmapHeight = h;
    FComponents = 3;
    FBitsPerComponent = 8;
    return TLumarexStatus::lxOK;
  }
  // Samples in the image's own order, then built like plain data.
  const int32_t channels = cmyk ? 4 : header.components == 1 ? 1 : 3;
  const int64_t rowBytes = int64_t(w) * (channels == 3 ? 3 : channels);
  // (the encoded bytes may live in FImageData: the samples go to a buffer of their own)
  AnsiString samples(size_t(rowBytes * h), '\0');
  auto* out = reinterpret_cast<uint8_t*>(samples.data());
  const codecs::JpegOutput mode = channels == 4 ? codecs::JpegOutput::CMYK32
                                  : channels == 1 ? codecs::JpegOutput::Gray8
                                                  : codecs::JpegOutput::BGR24;
  if (reduction.Any() ? !DecodeReduced(decoder, mode, reduction, channels, out, rowBytes)
                      : !decoder.Decode(mode, out, rowBytes).ok()) {
    ShowError("Error decoding JPEG[2000] image");
    return TLumarexStatus::lxGenericError;
  }
  if (channels == 3) {
    for (int64_t i = 0; i + 2 < int64_t(samples.size()); i += 3) std::swap(out[i], out[i + 2]);
  }
  FImageData.swap(samples);
  AdoptSamples(w, h, channels, 8);
  return BuildImageBitmap();
}

TLumarexStatus TImageParser::DecodeJBIG2() {
  AnsiString pbm;
  if (JBig2Decode(FData, FJBIGParams, pbm) != 0) {
    ShowError("PDF rendering error code JBIG2: no page decoded");
    return TLumarexStatus::lxGenericError;
  }
  // Width and height from the PBM header, then its rows.
  size_t at = 3;
  auto number = [&]() {
    int64_t v = 0;
    while (at < pbm.size() && (pbm[at] < '0' || pbm[at] > '9')) ++at;
    while (at < pbm.size() && pbm[at] >= '0' && pbm[at] <= '9') v = std::min<int64_t>(v * 10 + (pbm[at++] - '0'), 1 << 30);
    return v;
  };
  int64_t w = number(), h = number();
  ++at;
  if (w <= 0 || h <= 0 || !WithinBudget(w, h)) return TLumarexStatus::lxGenericError;
  const std::string_view raster = std::string_view(pbm).substr(std::min(at, pbm.size()));
  if (FBitmapWidth > 0 && FBitmapHeight > 0 && (FBitmapWidth != w || FBitmapHeight != h) &&
      WithinBudget(FBitmapWidth, FBitmapHeight)) {
    // A page of another size than the dictionary's: its raster is read in the dictionary's rows,
    // as any filter's output is, and white where it runs out.
    w = FBitmapWidth;
    h = FBitmapHeight;
    const size_t size = size_t((w + 7) / 8) * size_t(h);
    FImageData.assign(raster.substr(0, size));
    FImageData.resize(size, '\0');
  } else {
    FImageData.assign(raster);
  }
  AnsiString().swap(pbm);
  BilevelToSamples(FImageData, false);
  FComponents = 1;
  if (FColorSpace.ColorSpace == csUnknown) FColorSpace.ColorSpace = csDeviceGray;
  AdoptSamples(int32_t(w), int32_t(h), 1, 1);
  return BuildImageBitmap();
}

TLumarexStatus TImageParser::DecodeCCITT(const TFilterParams& Params) {
  TCCITTDecodeParameters p;
  InitCCITTDecodeParameters(p);
  p.Columns = Params.Int("Columns", 1728);
  p.Rows = Params.Int("Rows", 0);
  p.K = Params.Int("K", 0);
  p.DamagedRowsBeforeError = Params.Int("DamagedRowsBeforeError", 0);
  p.BlackIs1 = Params.Bool("BlackIs1", false);
  p.EncodedByteAlign = Params.Bool("EncodedByteAlign", false);
  p.EndOfLine = Params.Bool("EndOfLine", false);
  p.EndOfBlock = Params.Bool("EndOfBlock", true);
  if (p.Rows <= 0) p.Rows = FBitmapHeight;
  if (p.Columns <= 0 || !WithinBudget(p.Columns, p.Rows)) return TLumarexStatus::lxGenericError;
  // Data decoded by an earlier filter is wrapped in place rather than copied.
  const bool own = !FImageData.empty() && FData.data() == FImageData.data() && FData.size() == FImageData.size();
  const AnsiString tiff = own ? BuildCCITTTiff(std::move(FImageData), p) : BuildCCITTTiff(FData, p);
  FData = {};
  if (FOwnMaskType == TMaskType::mtStencil && p.Rows > 0) {
    // A stencil is decoded straight into its bitmap: its rows are not held twice.
    auto rows = std::make_unique<gdip::Bitmap>(p.Columns, p.Rows, gdip::PixelFormat1bppIndexed);
    uint8_t* bits = GetBitmapBits(rows.get());
    if (!bits) return TLumarexStatus::lxOutOfMemory;
    const int64_t stride = GetBitmapStride(rows.get());
    if (!DecodeCCITTTiff(tiff, p.Columns, p.Rows, bits, stride)) {
      ShowError("Cant decode CCITT image");
      return TLumarexStatus::lxGenericError;
    }
    if (!p.BlackIs1) {
      const int64_t rowBytes = (int64_t(p.Columns) + 7) / 8;
      for (int32_t y = 0; y < p.Rows; ++y)
        for (uint8_t *b = bits + y * stride, *end = b + rowBytes; b < end; ++b) *b = uint8_t(~*b);
    }
    FComponents = 1;
    FBitmapWidth = p.Columns;
    FBitmapHeight = p.Rows;
    FBitsPerComponent = 1;
    if (FColorSpace.ColorSpace == csUnknown) FColorSpace.ColorSpace = csDeviceGray;
    return AdoptStencilRows(std::move(rows));
  }
  if (!DecodeCCITTTiff(tiff, p.Columns, p.Rows, FImageData)) {
    ShowError("Cant decode CCITT image");
    return TLumarexStatus::lxGenericError;
  }
  BilevelToSamples(FImageData, p.BlackIs1);
  FComponents = 1;
  if (FColorSpace.ColorSpace == csUnknown) FColorSpace.ColorSpace = csDeviceGray;
  AdoptSamples(p.Columns, p.Rows, 1, 1);
  return BuildImageBitmap();
}

}  // namespace vx
